/*
 * Plays the scene "Number" under simulated time, from the first press through solved and wrong
 * tasks to the next task, and also checks swaps, overlaps, layout and the ways back to the menu.
 * NumbersScene holds the harness and finds the cells through C_Game3::Instanse, so the tests act
 * by tapping where the cells stand. The usual order is start(), wait_for_touching(), then touch()
 * or solve(); for later steps a test sets m_Step and calls f_CreateTask itself. Clips and log
 * lines pile up during a test, so a fresh count needs them cleared first.
 */
#include "numbers/numbers_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "numbers/numbers_rules.h"
#include "numbers/numbers_scene.h"
#include "shell/round_cell.h"
#include "shell/score_manager.h"
#include "tests/support/harness.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// A point of the board where no cell of a task can be.
constexpr Vec2 kEmptyPoint{0, -5.5f};

// The numbers scene after its first frame, and the moves a player makes in it.
class NumbersScene {
 public:
  explicit NumbersScene(HarnessDef def = {}) : h(def) {
    h.start_at("Number");
    h.step();
  }

  C_Game3& game() const { return *C_Game3::Instanse; }
  bool blocked() const { return game().m_Block->enabled(); }
  bool covered(const C_Cell& c) const { return c.object().get<engine::SpriteRenderer>()->enabled(); }
  Vec2 where(const C_Cell& c) const { return c.transform().position().xy(); }
  // Digits do not repeat within a task, so the first match is the only one. A missing digit
  // throws, since there is no cell to return a reference to.
  C_Cell& cell_with(int digit) const {
    for (C_Cell* c : game().m_Cells)
      if (c->m_IDl == digit) return *c;
    throw std::runtime_error("no cell with " + std::to_string(digit));
  }
  int live_cells() const {
    int n = 0;
    for (auto& o : h.game().objects())
      if (!o->destroyed() && o->get<C_Cell>()) ++n;
    return n;
  }
  void start() { h.tap(kEmptyPoint); }
  // The check for cells keeps this from returning on an open board that has no task yet. On a
  // timeout ASSERT_TRUE leaves only this helper, and the calling test goes on.
  void wait_for_touching() {
    ASSERT_TRUE(h.step_until([&] { return !blocked() && !game().m_Cells.empty(); }, 30));
  }
  void touch(int digit) { h.tap(where(cell_with(digit))); }
  // Touches the digits in list order, which is ascending and so the right one. It walks a copy
  // because the last touch finishes the task, and the game's own list may change under the loop.
  void solve() {
    for (int d : std::vector<int>(game().ml_TAskID)) touch(d);
  }
  int played(const std::string& label, float volume) const {
    return static_cast<int>(std::count_if(h.played().begin(), h.played().end(), [&](const engine::PlayedClip& c) {
      return c.label == label && c.volume == volume;
    }));
  }
  // Awards reach the saved score with a delay, so wait until pending_awards() is 0 before relying
  // on this.
  int total() { return h.settings().get_int("score", 0); }

  mutable Harness h;
};

}  // namespace

TEST(C_Game3, WaitsForTheFirstPressAnywhere) {
  NumbersScene s;
  EXPECT_EQ(s.h.scene(), 6);
  EXPECT_EQ(s.h.times_played("phrases 3"), 1);
  EXPECT_TRUE(s.h.shows_text("Touch to start"));
  EXPECT_FALSE(s.h.shows_text("Curent Step"));
  // Three seconds are longer than either wait between tasks, 1.3 after a solved one and 2.0 after
  // a wrong touch, so a task starting by itself would show.
  s.h.step_seconds(3);
  EXPECT_EQ(s.live_cells(), 0);

  s.start();
  EXPECT_FALSE(s.game().m_First);
  EXPECT_FALSE(s.h.shows_text("Touch to start"));
  EXPECT_TRUE(s.h.shows_text("Curent Step :0"));
  EXPECT_EQ(s.played("effects 3", 0.6f), 1);
  // Step 0 always has two cells, with different digits in ascending order.
  ASSERT_EQ(s.game().ml_TAskID.size(), 2u);
  EXPECT_LT(s.game().ml_TAskID[0], s.game().ml_TAskID[1]);
  EXPECT_EQ(s.live_cells(), 2);
  // Later presses make no further task.
  s.h.tap(kEmptyPoint);
  EXPECT_EQ(s.played("effects 3", 0.6f), 1);
}

TEST(C_Game3, ShowsTheDigitsForOneAndAHalfSecondsWithTouchesBlocked) {
  NumbersScene s;
  s.start();
  double made = s.h.now();
  for (C_Cell* c : s.game().m_Cells) {
    EXPECT_FALSE(s.covered(*c));
    EXPECT_EQ(c->m_Count->text, std::to_string(c->m_IDl));
  }
  EXPECT_TRUE(s.blocked());
  // A touch on a shown digit is caught by the blocker.
  s.touch(s.game().ml_TAskID[0]);
  // A right touch logs the digit on both sides of this mark, so with no such line the touch did
  // not reach the cell.
  EXPECT_FALSE(engine::log::contains_fragment("<><><>"));
  EXPECT_EQ(s.game().m_curentStep, 0);

  s.h.step_until([&] { return !s.blocked(); }, 5);
  EXPECT_NEAR(s.h.now() - made, 1.5, 0.02);
  for (C_Cell* c : s.game().m_Cells) EXPECT_TRUE(s.covered(*c));
  EXPECT_EQ(s.played("effects 5", 0.6f), 1);
  EXPECT_TRUE(engine::log::contains("blick off"));
  EXPECT_TRUE(engine::log::contains("render  True"));
}

TEST(C_Game3, RightTouchesInAscendingOrderSolveTheTask) {
  NumbersScene s;
  s.start();
  s.wait_for_touching();
  std::vector<int> task = s.game().ml_TAskID;
  s.touch(task[0]);
  EXPECT_FALSE(s.covered(s.cell_with(task[0])));
  EXPECT_TRUE(s.cell_with(task[0]).IsActive);
  EXPECT_EQ(s.game().m_curentStep, 1);
  EXPECT_TRUE(engine::log::contains(std::to_string(task[0]) + "<><><>" + std::to_string(task[0])));
  // A second touch on the uncovered cell does nothing.
  s.touch(task[0]);
  EXPECT_EQ(s.game().m_curentStep, 1);
  EXPECT_EQ(s.played("effects 11", 1), 1);
  EXPECT_EQ(engine::log::count_fragment("<><><>"), 1u);

  s.touch(task[1]);
  double solved = s.h.now();
  EXPECT_EQ(s.played("effects 11", 1), 2);
  EXPECT_TRUE(s.blocked());
  // The task at step 0 has two digits, so the second right touch ends it: m_Step goes from 0 to 1,
  // and m_curentStep returns to 0 instead of reading 2.
  EXPECT_EQ(s.game().m_Step, 1);
  EXPECT_EQ(s.game().m_curentStep, 0);
  EXPECT_TRUE(engine::log::contains("ghgh1"));
  s.h.step();
  EXPECT_TRUE(s.h.shows_text("Curent Step :1"));

  // Cells go after half a second, the next task comes 1.3 seconds after the solving touch.
  s.h.step_seconds(0.45);
  // With the single step above, 0.45 seconds still fall short of the half second; the next 0.1 go
  // past it, so the two checks enclose the removal.
  EXPECT_EQ(s.live_cells(), 2);
  s.h.step_seconds(0.1);
  EXPECT_EQ(s.live_cells(), 0);
  s.h.step_until([&] { return s.played("effects 3", 0.6f) == 2; }, 5);
  EXPECT_NEAR(s.h.now() - solved, 1.3, 0.03);
  s.h.step_until([&] { return s.game().scoreManager->pending_awards() == 0; }, 30);
  EXPECT_EQ(s.total(), 1);
}

TEST(C_Game3, WrongTouchShowsEverythingAndStartsAgainFromStepZero) {
  NumbersScene s;
  s.start();
  for (int k = 0; k < 2; ++k) {
    s.wait_for_touching();
    s.solve();
  }
  s.wait_for_touching();
  ASSERT_EQ(s.game().m_Step, 2);
  std::vector<int> task = s.game().ml_TAskID;
  std::size_t cells = task.size();
  // The two solved tasks have left clips and log lines behind, which would spoil the count of
  // "effects 11" and the search for "ghgh" below.
  s.h.backend().clear_played();
  engine::log::clear();

  // The largest digit is wrong as a first touch, because the task has at least two digits and
  // wants them in ascending order.
  s.touch(task.back());
  double wrong = s.h.now();
  EXPECT_EQ(s.played("effects 4", 1), 1);
  EXPECT_EQ(s.played("effects 11", 1), 0);
  EXPECT_TRUE(engine::log::contains("sjow"));
  for (C_Cell* c : s.game().m_Cells) EXPECT_FALSE(s.covered(*c));
  EXPECT_TRUE(s.blocked());
  EXPECT_EQ(s.game().m_Step, 0);
  EXPECT_EQ(s.game().m_curentStep, 0);
  EXPECT_FALSE(engine::log::contains_prefix("ghgh"));
  s.h.step();
  EXPECT_TRUE(s.h.shows_text("Curent Step :0"));

  s.h.step_seconds(0.9);
  EXPECT_EQ(s.live_cells(), static_cast<int>(cells));
  s.h.step_seconds(0.15);
  EXPECT_EQ(s.live_cells(), 0);
  s.h.step_until([&] { return s.played("effects 3", 0.6f) == 1; }, 5);
  EXPECT_NEAR(s.h.now() - wrong, 2.0, 0.03);
  EXPECT_EQ(s.game().ml_TAskID.size(), 2u);
}

TEST(C_Game3, PlaysTaskAfterTaskThroughTouches) {
  NumbersScene s;
  s.start();
  int awarded = 0;
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    s.wait_for_touching();
    const std::vector<int>& task = s.game().ml_TAskID;
    // Task k is played at step k - 1, and hi is exclusive: the fifth task, at step 4, has the
    // range {3, 5} and so 3 or 4 cells.
    numbers::CountRange r = numbers::cell_count_range(k - 1);
    EXPECT_GE(static_cast<int>(task.size()), r.lo);
    EXPECT_LT(static_cast<int>(task.size()), r.hi);
    EXPECT_TRUE(std::is_sorted(task.begin(), task.end()));
    EXPECT_EQ(std::set<int>(task.begin(), task.end()).size(), task.size());
    EXPECT_TRUE(std::all_of(task.begin(), task.end(), [](int d) { return d >= 0 && d <= 9; }));
    // Every cell stands where the player can see and touch it.
    engine::Rect range = numbers::board_range();
    for (C_Cell* c : s.game().m_Cells) EXPECT_TRUE(range.contains(s.where(*c)));
    s.solve();
    EXPECT_EQ(s.game().m_Step, k);
    EXPECT_TRUE(engine::log::contains("ghgh" + std::to_string(k)));
    // Finishing task k is worth k points, so seven tasks give 1 + 2 + 3 + 4 + 5 + 6 + 7 = 28.
    awarded += k;
  }
  ASSERT_TRUE(s.h.step_until([&] { return s.game().scoreManager->pending_awards() == 0; }, 120));
  EXPECT_EQ(s.total(), awarded);
}

TEST(C_Game3, SwapsTwoCoveredCellsOnlyFromStepEight) {
  NumbersScene s;
  s.start();
  s.wait_for_touching();
  // The two steps lie on either side of the limit. At 49 chances in 100, sixteen rounds at step 8
  // without one swap would be about a 1 in 50,000 event.
  for (int step : {7, 8}) {
    SCOPED_TRACE(step);
    int swaps = 0, plain = 0;
    for (int round = 0; round < 16; ++round) {
      s.game().f_DestroyAll();
      s.h.step();
      engine::log::clear();
      // The step has to be in place before f_CreateTask, since it decides the number of cells and
      // whether a swap may follow.
      s.game().m_Step = step;
      s.game().f_CreateTask();
      // Where the cells stand in the last frame before they are covered.
      std::vector<Vec2> before;
      while (s.game().is_invoking("f_SetCircleActive")) {
        // Cells may still jump apart while their digits show, so the places are taken anew each
        // frame and the last set stands.
        before.clear();
        for (C_Cell* c : s.game().m_Cells) before.push_back(s.where(*c));
        s.h.step();
      }
      if (!engine::log::contains("WTF")) {
        EXPECT_FALSE(s.blocked());
        ++plain;
        continue;
      }
      ++swaps;
      // Touching stays blocked until the two cells have traded places.
      EXPECT_TRUE(s.blocked());
      ASSERT_TRUE(s.h.step_until([&] { return !s.blocked(); }, 10));
      std::vector<Vec2> after;
      for (C_Cell* c : s.game().m_Cells) after.push_back(s.where(*c));
      // Both orders of a pair are counted, so one swap of cells 0 and 2 gives 2, from (0, 2) and
      // (2, 0). This needs m_Cells to keep its order, so that an index means the same cell before
      // and after.
      int traded = 0;
      for (std::size_t a = 0; a < after.size(); ++a)
        for (std::size_t b = 0; b < after.size(); ++b)
          if (a != b && after[a] == before[b] && after[b] == before[a] && !s.game().m_Cells[a]->m_canReplace) ++traded;
      EXPECT_EQ(traded, 2) << "one pair of cells traded places";
    }
    if (step == 7) {
      EXPECT_EQ(swaps, 0);
    } else {
      EXPECT_GT(swaps, 0);
      EXPECT_GT(plain, 0);
    }
  }
}

TEST(C_Game3, NoTwoCellsStayOnEachOtherOverManySeeds) {
  // Cells that land on each other jump again, however often, until every cell stands alone;
  // the pair that first overlapped may well land on each other again.
  auto overlapping = [](const std::vector<C_Cell*>& cells) {
    std::string pairs;
    for (std::size_t a = 0; a < cells.size(); ++a)
      for (std::size_t b = a + 1; b < cells.size(); ++b)
        if (engine::overlap(*cells[a]->object().get<engine::BoxCollider>(),
                            *cells[b]->object().get<engine::BoxCollider>()))
          pairs += " " + std::to_string(cells[a]->m_IDl) + "/" + std::to_string(cells[b]->m_IDl);
    return pairs;
  };
  int tasks = 0;
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    NumbersScene s(HarnessDef{.seed = seed});
    s.start();
    // Steps 0 and 1 come from play, while 12 and 21 are set by hand for fuller boards of 5 to 7
    // and 7 to 10 cells. Fifty seeds with four steps each make the 200 tasks counted at the end.
    for (int step : {0, 1, 12, 21}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
      if (step > 1) {
        s.game().f_DestroyAll();
        s.h.step();
        s.game().m_Step = step;
        s.game().f_CreateTask();
      }
      s.wait_for_touching();
      ++tasks;
      EXPECT_EQ(overlapping(s.game().m_Cells), "") << "cells still on each other when touching opens";
      // Touches on each cell's centre open that very cell; the game makes the next task itself.
      if (step == 0) {
        s.solve();
        EXPECT_EQ(s.game().m_Step, 1);
      }
    }
  }
  EXPECT_EQ(tasks, 200);
}

TEST(C_Game3, TouchesOnEachCellsCentreSolveTaskAfterTask) {
  // With seed 6 two cells of the fifth task once stayed on each other and a touch on one
  // opened the other.
  NumbersScene s(HarnessDef{.seed = 6});
  s.start();
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE("task " + std::to_string(k));
    s.wait_for_touching();
    s.solve();
    // A wrong touch would set m_Step back to 0, so reaching k shows that the touches opened the
    // cells they were meant for.
    ASSERT_EQ(s.game().m_Step, k);
  }
}

TEST(C_Game3, BackKeyAndBackButtonReturnToTheMenu) {
  {
    NumbersScene s;
    s.start();
    int steps = GoogleAdManager::instance->currentStep;
    s.h.back();
    EXPECT_EQ(s.played("effects 2", 1), 1);
    EXPECT_EQ(GoogleAdManager::instance->currentStep, steps) << "the back key counts no advert step";
    s.h.step();
    EXPECT_EQ(s.h.scene(), 1);
  }
  {
    NumbersScene s;
    int steps = GoogleAdManager::instance->currentStep;
    ASSERT_TRUE(s.h.click("Back"));
    EXPECT_EQ(s.played("effects 12", 1), 1);
    // The counter wraps at countStep: if that were 3, a click would take it from 2 to 0.
    EXPECT_EQ(GoogleAdManager::instance->currentStep, (steps + 1) % GoogleAdManager::instance->countStep);
    s.h.step();
    EXPECT_EQ(s.h.scene(), 1);
  }
}

TEST(C_Game3, EveryPlaceACellCanJumpToIsInViewAndClearOfTheLabels) {
  struct Shape {
    int w, h;
  };
  for (Shape shape : {Shape{720, 1280}, Shape{1280, 720}, Shape{600, 1400}, Shape{1080, 1920}, Shape{800, 800}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    NumbersScene s(HarnessDef{.width = shape.w, .height = shape.h});
    s.start();
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    engine::Rect board = numbers::board_range();
    // Cells stand in world units and labels in canvas units, so the board's corners go through the
    // screen to be compared with the labels.
    auto to_canvas = [&](float x, float y) {
      return engine::Canvas::screen_to_canvas(cam->world_to_screen({x, y, 0}));
    };
    Vec2 low = to_canvas(board.x, board.y), high = to_canvas(board.x + board.w, board.y + board.h);
    Vec2 canvas = engine::Canvas::size();
    EXPECT_GE(low.x, 0);
    EXPECT_LE(high.x, canvas.x);
    auto rect_of = [&](const char* name) { return s.h.find(name)->get<engine::RectTransform>()->canvas_rect(); };
    engine::Rect step = rect_of("Step"), back = rect_of("Back"), popup = rect_of("Score Popup");
    // A rect's y is its lower edge and y grows upward, so the lower of the two bottom edges is the
    // limit.
    EXPECT_LE(high.y, std::min(step.y, back.y)) << "the top of the range stays under the step text and back button";
    EXPECT_GE(low.y, popup.y + popup.h + s.game().scoreManager->YMove) << "the risen score stays under the range";
  }
}
