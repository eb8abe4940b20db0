/*
 * Plays the circle game through the headless harness, from the idle scene to the way back to the
 * menu. CircleScene loads the scene and offers taps, waits and queries; the tests then follow the
 * cycle of a task: cells light up behind a block, the block lifts, touches find the targets or
 * miss, and the board is restored before the next task. Progress is read from m_Step, the cells'
 * sprites, the played sounds and the log. Times are measured on the harness clock, so the order of
 * steps and readings matters.
 */
#include "circle/circle_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "circle/can_start.h"
#include "circle/circle_rules.h"
#include "circle/circle_scene.h"
#include "shell/round_cell.h"
#include "shell/score_manager.h"
#include "tests/support/harness.h"

using engine::Vec2;

namespace {

// The circle scene after its first frame, and the moves a player makes in it.
class CircleScene {
 public:
  CircleScene() {
    h.start_at("circle");
    h.step();
  }

  C_Game4& game() const { return *C_Game4::Instance; }
  bool blocked() const { return game().m_Block->enabled(); }
  // The at() call throws for an index outside the list, and a -1 from unlit() becomes a huge
  // size_t and throws too.
  C_Cell& cell(int index) const { return *game().ml_Cell.at(static_cast<std::size_t>(index)); }
  engine::SpritePtr look(int index) const { return cell(index).object().get<engine::SpriteRenderer>()->sprite; }
  // Reads the targets, not the look: a cell stays in this list after its sprite has gone back to
  // the default.
  std::vector<int> lit() const {
    std::vector<int> out;
    for (int i = 0; i < circle::kCellCount; ++i)
      if (cell(i).IsActive) out.push_back(i);
    return out;
  }
  // The lowest-numbered cell that is not a target, or -1 if every cell is one.
  int unlit() const {
    for (int i = 0; i < circle::kCellCount; ++i)
      if (!cell(i).IsActive) return i;
    return -1;
  }
  void touch(int index) { h.tap(circle::cell_position(index)); }
  // Presses start and steps through the introduction to the first task's touching.
  void begin() {
    ASSERT_TRUE(h.click("Start"));
    wait_for_touching();
  }
  // Both conditions are needed: cells are already lit while the block still covers the showing,
  // and an unblocked board may have no task yet.
  void wait_for_touching() {
    ASSERT_TRUE(h.step_until([&] { return !blocked() && !lit().empty(); }, 30));
  }
  // Counts only plays at exactly this volume, so a clip played louder or softer does not match.
  int played(const std::string& label, float volume) const {
    return static_cast<int>(std::count_if(h.played().begin(), h.played().end(), [&](const engine::PlayedClip& c) {
      return c.label == label && c.volume == volume;
    }));
  }
  // Clips without a list label, by their file name.
  int played_named(const std::string& name) const {
    return static_cast<int>(std::count_if(h.played().begin(), h.played().end(),
                                          [&](const engine::PlayedClip& c) { return c.name == name; }));
  }
  int ad_steps() const { return GoogleAdManager::instance->currentStep; }

  // Mutable lets the const queries above call harness members that are not const.
  mutable Harness h;
};

}  // namespace

TEST(C_Game4, IdlesUntilTheIntroductionLetsItStart) {
  CircleScene s;
  EXPECT_TRUE(engine::log::contains_fragment(R"("name":"Game Circle")"));
  EXPECT_EQ(s.h.times_played("phrases 4"), 1);
  EXPECT_TRUE(s.h.shows_text("Start"));
  EXPECT_TRUE(s.h.shows_text("Watch the circles"));
  EXPECT_FALSE(s.h.shows_text("Step : "));
  // Neither touches nor the back key are read before the start.
  s.touch(3);
  s.h.back();
  s.h.step_seconds(3);
  // Scene 5 is the circle scene itself; a back key that was read would have led to scene 1.
  EXPECT_EQ(s.h.scene(), 5);
  EXPECT_FALSE(engine::log::contains("next"));
  EXPECT_EQ(s.h.times_played("effects 2"), 0);
  EXPECT_TRUE(s.lit().empty());

  ASSERT_TRUE(s.h.click("Start"));
  // Read before the next step, so the measured wait runs from the press to the first lit cell.
  double pressed = s.h.now();
  EXPECT_EQ(s.played("effects 6", 0.6f), 1);
  s.h.step();
  EXPECT_FALSE(s.h.shows_text("Watch the circles"));
  EXPECT_TRUE(s.h.shows_text("Step : 0"));
  EXPECT_EQ(s.h.find("Start"), nullptr);
  EXPECT_TRUE(s.game().ma_Animator->get_bool("start"));
  EXPECT_EQ(s.game().ma_Animator->state(), "Intro");

  // Through the introduction the game still waits.
  s.h.step_seconds(circle::kIntroLength - 0.1);
  EXPECT_FALSE(C_CanStart::Instance->camStart);
  EXPECT_TRUE(s.lit().empty());
  ASSERT_TRUE(s.h.step_until([&] { return !s.lit().empty(); }, 1));
  EXPECT_NEAR(s.h.now() - pressed, circle::kIntroLength, 0.05);
  EXPECT_TRUE(C_CanStart::Instance->camStart);
  EXPECT_EQ(s.played_named("blick"), 4);
  EXPECT_EQ(s.played_named("blick_line"), 1);
  // The first task lights exactly one cell.
  ASSERT_EQ(s.lit().size(), 1u);
  // Compared with cell 0's sprite whichever cell is lit, which holds because the cells share one
  // Circle_True.
  EXPECT_EQ(s.look(s.lit()[0]), s.cell(0).Circle_True);
  EXPECT_EQ(s.played("effects 3", 0.6f), 1);
  EXPECT_TRUE(engine::log::contains("next"));
}

// The start hangs on f_CanStart alone: with no press of Start and no introduction, five seconds
// pass idle, then the first task appears one step after the call.
TEST(C_Game4, StartsWhenCanStartIsCalledWhateverCallsIt) {
  CircleScene s;
  s.h.step_seconds(5);
  EXPECT_TRUE(s.lit().empty());
  C_CanStart::Instance->f_CanStart();
  C_CanStart::Instance->f_CanStart();
  s.h.step();
  EXPECT_EQ(s.lit().size(), 1u);
  s.h.step_seconds(1);
  EXPECT_EQ(s.played("effects 3", 0.6f), 1) << "a second call starts nothing more";
}

TEST(C_Game4, ShowsTheLitCellsForTwoSecondsWithPressesSelectingNothing) {
  CircleScene s;
  C_CanStart::Instance->f_CanStart();
  s.h.step();
  double made = s.h.now();
  int target = s.lit().at(0);
  EXPECT_TRUE(s.blocked());
  s.touch(target);
  s.touch(s.unlit());
  EXPECT_EQ(s.h.times_played("effects 11"), 0);
  EXPECT_EQ(s.h.times_played("effects 4"), 0);
  EXPECT_TRUE(engine::log::contains("11"));

  ASSERT_TRUE(s.h.step_until([&] { return !s.blocked(); }, 5));
  EXPECT_NEAR(s.h.now() - made, 2.0, 0.03);
  // The hint disappears but the target remains, which is what makes the task one of memory.
  EXPECT_EQ(s.look(target), s.cell(target).m_DefaultColor);
  EXPECT_TRUE(s.cell(target).IsActive) << "the lit cell stays a target";
}

TEST(C_Game4, FoundCellsCountOnceAndAReleaseAnywhereCountsForThePressedCell) {
  CircleScene s;
  // Set before the start, since the step decides the number of cells when the task is made: step 6
  // has the range 3 to 5 with 5 left out.
  s.game().m_Step = 6;  // three or four lit cells
  C_CanStart::Instance->f_CanStart();
  s.wait_for_touching();
  std::vector<int> lit = s.lit();
  ASSERT_GE(lit.size(), 3u);

  s.touch(lit[0]);
  EXPECT_EQ(s.look(lit[0]), s.cell(lit[0]).Circle_True);
  s.touch(lit[0]);
  s.touch(lit[0]);
  // Three touches on the same target give one find and one sound.
  EXPECT_EQ(s.game().answerCount, 1);
  EXPECT_EQ(s.played("effects 11", 0.6f), 1);

  // Pressed on a lit cell, released on an unlit one: it is the pressed cell that counts.
  s.h.press(circle::cell_position(lit[1]));
  s.h.release(circle::cell_position(s.unlit()));
  EXPECT_EQ(s.game().answerCount, 2);
  EXPECT_EQ(s.h.times_played("effects 4"), 0);

  // Cells 0 and 1 of the list are already found, so the loop starts at 2; the last find raises the
  // step from 6 to 7, blocks the board and logs the new step.
  for (std::size_t i = 2; i < lit.size(); ++i) s.touch(lit[i]);
  EXPECT_EQ(s.game().m_Step, 7);
  EXPECT_TRUE(s.blocked());
  EXPECT_TRUE(engine::log::contains("ghgh7"));
}

TEST(C_Game4, WrongTouchShowsTheSolutionAndStartsAgain) {
  CircleScene s;
  s.begin();
  // At step 0 there is a single target, so one touch solves the task. That brings the step to 1
  // and makes the later fall to 0 visible.
  s.touch(s.lit()[0]);
  s.wait_for_touching();
  ASSERT_EQ(s.game().m_Step, 1);
  std::vector<int> lit = s.lit();
  // Taken after the first task is solved and before the wrong touch, so the difference belongs to
  // the mistake alone.
  int steps = s.ad_steps();
  int wrong = s.unlit();

  s.touch(wrong);
  double touched = s.h.now();
  EXPECT_EQ(s.played("effects 4", 0.6f), 1);
  EXPECT_TRUE(s.cell(wrong).wrong);
  EXPECT_EQ(s.look(wrong), s.cell(wrong).Circle_False);
  for (int i : lit) EXPECT_EQ(s.look(i), s.cell(i).Circle_True);
  EXPECT_EQ(s.game().m_Step, 0);
  EXPECT_TRUE(s.blocked());
  // The counter wraps: from countStep - 1 it goes to 0, hence the remainder.
  EXPECT_EQ(s.ad_steps(), (steps + 1) % GoogleAdManager::instance->countStep) << "one advert step at once";
  s.h.step();
  EXPECT_TRUE(s.h.shows_text("Step : 0"));

  // The board is restored after 1.5 seconds and the next task comes after 3.
  s.h.step_seconds(1.4);
  // The two looks fall on either side of the 1.5 seconds: the first just after 1.4, the second
  // just after 1.55.
  EXPECT_EQ(s.look(wrong), s.cell(wrong).Circle_False);
  s.h.step_seconds(0.15);
  EXPECT_FALSE(s.cell(wrong).wrong);
  for (int i = 0; i < circle::kCellCount; ++i) EXPECT_EQ(s.look(i), s.cell(i).m_DefaultColor);
  ASSERT_TRUE(s.h.step_until([&] { return !s.lit().empty(); }, 3));
  EXPECT_NEAR(s.h.now() - touched, 3.0, 0.03);
  EXPECT_EQ(s.lit().size(), 1u);
  EXPECT_EQ(s.h.times_played("effects 11"), 1) << "only the first task's find";
}

TEST(C_Game4, PlaysTaskAfterTaskThroughTouches) {
  CircleScene s;
  s.begin();
  int awarded = 0;
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    if (k > 1) s.wait_for_touching();
    std::vector<int> lit = s.lit();
    // While task k is on the board the step is still k - 1. For k = 5 that is step 4 with the
    // range 2 to 4, so two or three cells.
    circle::CountRange r = circle::lit_count_range(k - 1);
    EXPECT_GE(static_cast<int>(lit.size()), r.lo);
    EXPECT_LT(static_cast<int>(lit.size()), r.hi);
    for (int i : lit) s.touch(i);
    EXPECT_EQ(s.game().m_Step, k);
    EXPECT_TRUE(engine::log::contains("ghgh" + std::to_string(k)));
    // Task k pays k points, so the seven tasks come to 1 + 2 + ... + 7 = 28.
    awarded += k;
    // The solved board is restored a second later, the next task half a second after.
    double solved = s.h.now();
    // Found cells stay active until the board is restored, so an empty list marks that moment.
    ASSERT_TRUE(s.h.step_until([&] { return s.lit().empty(); }, 3));
    EXPECT_NEAR(s.h.now() - solved, 1.0, 0.03);
  }
  s.h.step();
  EXPECT_TRUE(s.h.shows_text("Step : 7"));
  // The saved score is complete only once no award is pending.
  ASSERT_TRUE(s.h.step_until([&] { return s.game().scoreManager->pending_awards() == 0; }, 120));
  EXPECT_EQ(s.h.settings().get_int("score", 0), awarded);
}

// The button works before the start, plays its sound and adds an advert step; the key, tried after
// the start, has another sound and adds none. Each block builds its own scene, so neither sees the
// other's counts.
TEST(C_Game4, BackButtonAtAnyTimeAndBackKeyOnceStarted) {
  {
    CircleScene s;
    int steps = s.ad_steps();
    ASSERT_TRUE(s.h.click("Back"));
    EXPECT_EQ(s.played("effects 12", 1), 1);
    EXPECT_TRUE(engine::log::contains("1222"));
    EXPECT_EQ(s.ad_steps(), (steps + 1) % GoogleAdManager::instance->countStep);
    s.h.step();
    EXPECT_EQ(s.h.scene(), 1);
  }
  {
    CircleScene s;
    s.begin();
    int steps = s.ad_steps();
    s.h.back();
    EXPECT_EQ(s.played("effects 2", 1), 1);
    EXPECT_EQ(s.ad_steps(), steps);
    s.h.step();
    EXPECT_EQ(s.h.scene(), 1);
  }
}
