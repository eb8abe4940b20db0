/*
 * Plays the number board through taps, frames and keys, and checks what a player would see and
 * hear as well as the game's own counters and the stored settings. Most tests start a round, lay
 * the tiles out by hand one move short of solved, tap the last tile and step until the win text is
 * active. Other tests solve a really shuffled board with the solver. Order matters: the board
 * exists only after Start is clicked, and the tiles must not be touched once the round is won.
 */
#include "fifteen/fifteen_number.h"

#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "fifteen/board_split.h"
#include "shell/score_manager.h"
#include "tests/fifteen/fifteen_solver.h"
#include "tests/support/harness.h"

using namespace engine;
using Assets::scripts::Fifteen::FifteenNumber;
using fifteen_test::Board;

namespace {

// Opens scene "15" for each test and keeps a pointer to its game. `m_toWin` is indexed by cell and
// `a_sr` by tile, and a tile's home is the cell of its own number, so tile 5 belongs on cell 5.
// Tile 15 is the empty slot.
class FifteenNumberTest : public ::testing::Test {
 protected:
  explicit FifteenNumberTest(HarnessDef def = {}) : h(std::move(def)) {}

  void SetUp() override {
    h.start_at("15");
    game = FifteenNumber::instance;
    ASSERT_NE(game, nullptr);
  }

  // The ASSERTs leave only this helper when they fail, not the test that called it.
  void start_round() {
    ASSERT_TRUE(h.click("Start"));
    ASSERT_EQ(game->a_sr.size(), 16u);
  }
  Vec2 cell(int c) const { return game->m_toWin.at(static_cast<std::size_t>(c)).xy(); }
  Vec3 where(int tile) const { return game->a_sr.at(static_cast<std::size_t>(tile))->transform().position(); }
  Board board() const { return fifteen_test::read_board(game->a_sr, game->m_toWin); }
  void arrange(const Board& b) { fifteen_test::arrange(game->a_sr, game->m_toWin, b); }
  // The tiles go with the board at the end of the winning frame.
  bool flying() const {
    // Must come before the loop: after a win the pointers in `a_sr` may lead to tiles that are
    // gone. A won round therefore counts as landed, which also lets `move` finish on the winning
    // tap.
    if (won()) return false;
    for (auto* sr : game->a_sr)
      if (sr->object().get<C_PuzzleElement>()->m_InFlight) return true;
    return false;
  }
  // Taps the tile on `c` and lets every flight land.
  void move(int c) {
    h.tap(cell(c));
    ASSERT_TRUE(h.step_until([&] { return !flying(); }, 3));
  }
  bool won() const { return game->winText->object().active_self(); }

  Harness h;
  FifteenNumber* game = nullptr;
};

}  // namespace

TEST_F(FifteenNumberTest, FirstFramePlaysTheStartVoiceAndTheRoundBuildsAShuffledNumberBoard) {
  h.step();
  EXPECT_EQ(h.times_played("phrases 0"), 1);
  EXPECT_FALSE(h.shows_text("TIME :"));
  EXPECT_TRUE(h.shows_text("Slide the tiles"));
  start_round();
  ASSERT_NE(game->gmo, nullptr);
  EXPECT_FALSE(game->gmo->active_self());
  EXPECT_FALSE(h.shows_text("Slide the tiles"));
  h.step();
  EXPECT_TRUE(h.shows_text("TIME :0"));
  SceneObject* box = h.find("PuzzlesConteiner");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(game->pazlearray, box);
  EXPECT_EQ(box->transform.local_scale.z, 0);
  EXPECT_EQ(game->a_sr.back()->object().tag, "Empty");
  EXPECT_EQ(game->a_sr.front()->object().tag, "Image_Puzzle");
  EXPECT_TRUE(log::contains_prefix("board:"));

  // One tile is a sixth of the view's shorter side (7.2 wide here), in reading order around x = 0.
  const float s = 7.2f / 6;
  Vec3 lo, hi;
  game->a_sr[0]->object().get<BoxCollider>()->world_box(lo, hi);
  EXPECT_NEAR(hi.x - lo.x, s, 1e-4f);
  // With s = 1.2 the radius is 1.31: more than the 1.2 between cells that share an edge, less than
  // the 1.70 between diagonal ones.
  EXPECT_NEAR(game->m_radius, s + 0.11f, 1e-4f);
  const float xs[] = {-1.5f, -0.5f, 0.5f, 1.5f}, ys[] = {2.5f, 1.5f, 0.5f, -0.5f};
  for (int k = 0; k < 16; ++k) {
    // Cell 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so its centre is at -0.5 * 1.2 = -0.6 across
    // and 1.5 * 1.2 = 1.8 up.
    EXPECT_NEAR(cell(k).x, xs[k % 4] * s, 1e-4f) << k;
    EXPECT_NEAR(cell(k).y, ys[k / 4] * s, 1e-4f) << k;
    EXPECT_EQ(game->m_toStart[static_cast<std::size_t>(k)], game->m_toWin[static_cast<std::size_t>(k)]);
    // Every tile starts away from its home.
    EXPECT_GT(distance(where(k), game->m_toWin[static_cast<std::size_t>(k)]), s / 2) << k;
  }
  EXPECT_FALSE(won());
}

TEST_F(FifteenNumberTest, OnlyTilesSharingAnEdgeWithTheEmptySlotMove) {
  start_round();
  // The empty slot on cell 5 (second row, second column); cell 15 holds tile 5.
  Board b = fifteen_test::solved();
  std::swap(b[5], b[15]);
  struct Case {
    const char* name;
    int cell;
    bool moves;
  } cases[] = {{"above", 1, true},
               {"below", 9, true},
               {"left", 4, true},
               {"right", 6, true},
               {"diagonal up-left", 0, false},
               {"diagonal down-right", 10, false},
               {"two to the right", 7, false},
               {"two below", 13, false},
               {"the empty slot", 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Laid out again for each case, as a case that moves a tile also moves the slot. Without this
    // the directions in the table would no longer fit the board.
    arrange(b);
    const int tile = b[static_cast<std::size_t>(c.cell)];
    h.tap(cell(c.cell));
    ASSERT_TRUE(h.step_until([&] { return !flying(); }, 3));
    // A move is a swap: the tile takes cell 5 and tile 15 takes the cell it left. Otherwise both
    // stay. In the last case the tapped tile is 15 itself, so both checks look at the same tile.
    if (c.moves) {
      EXPECT_LT(distance(where(tile), Vec3(cell(5))), 1e-5f);
      EXPECT_LT(distance(where(15), Vec3(cell(c.cell))), 1e-5f);
      EXPECT_TRUE(log::contains("Click4"));
    } else {
      EXPECT_LT(distance(where(tile), Vec3(cell(c.cell))), 1e-5f);
      EXPECT_LT(distance(where(15), Vec3(cell(5))), 1e-5f);
    }
    // Cleared so that a "Click4" found in the next case comes from that case's own tap.
    log::clear();
  }
  // The tile-move sound played once per move.
  EXPECT_EQ(h.times_played("effects 6"), 4);
}

TEST_F(FifteenNumberTest, AFlyingTileSnapsWithinATenthAndTheWinIsTestedOnlyThen) {
  start_round();
  // A solved board laid out by hand is not a win: nothing has landed.
  arrange(fifteen_test::solved());
  h.step(5);
  EXPECT_FALSE(won());

  // Tile 14 waits on cell 15 and the slot is on cell 14, so a touch on cell 15 completes the
  // board.
  arrange(fifteen_test::one_move_left(14));
  const Vec3 target = Vec3(cell(14));
  h.press(cell(15));
  int frames = 0;
  while (!won()) {
    // Measured before the frame, because the tile cannot be read after a winning one. A frame that
    // wins must have begun within 0.1 of the target; any other must begin farther off and bring
    // the tile closer.
    const float before = distance(where(14), target);
    h.step();
    ++frames;
    if (won()) {
      EXPECT_LE(before, 0.1f);
    } else {
      EXPECT_GT(before, 0.1f);
      EXPECT_LT(distance(where(14), target), before);
    }
    // Bounds the loop, so a tile that never lands fails the test instead of hanging it.
    ASSERT_LT(frames, 120);
  }
  EXPECT_TRUE(won());
}

TEST_F(FifteenNumberTest, AFlyingTileTouchedAgainStaysOnItsWay) {
  start_round();
  arrange(fifteen_test::one_move_left(11));
  h.press(cell(15));
  h.step();
  // Early in the flight the tile is still large, in line with the empty slot, and under the pointer.
  Vec3 mid = where(11);
  // Makes sure the tile is still well outside the 0.1 snapping distance, so the taps below do
  // reach it in flight.
  ASSERT_GT(distance(mid, Vec3(cell(11))), 0.2f);
  h.tap(mid.xy());
  // The position is read again because the tile has moved on since the first tap.
  h.tap(where(11).xy());
  // The tile lands where it was going: the board is complete.
  ASSERT_TRUE(h.step_until([&] { return won(); }, 3));
  // The one entry is from the first press; the two taps in flight started no move.
  EXPECT_EQ(log::count("Click4"), 1u);
}

TEST(FifteenNumberQuickTouches, TheNextTileTakesATouchWhileTheLastOneStillFlies) {
  // At 4-5 touches a second the last tile is still flying, shrunk to nothing, when the next
  // touch comes; it must not stand in the way.
  for (std::uint64_t seed : {3, 7, 11, 19})
    for (int frames_per_touch : {12, 13, 15}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", a touch every " + std::to_string(frames_per_touch) + " frames");
      Harness h({.seed = seed});
      h.start_at("15");
      FifteenNumber* g = FifteenNumber::instance;
      ASSERT_TRUE(h.click("Start"));
      h.step(30);
      auto moves = fifteen_test::solve(fifteen_test::read_board(g->a_sr, g->m_toWin));
      ASSERT_TRUE(moves.has_value());
      log::clear();
      const std::size_t touches = std::min<std::size_t>(moves->size(), 24);
      for (std::size_t i = 0; i < touches; ++i) {
        h.tap(g->m_toWin.at(static_cast<std::size_t>((*moves)[i])).xy());
        // The tap itself takes two frames, hence the subtraction. At 60 frames a second, 12 frames
        // a touch makes 5 touches a second and 15 makes 4.
        h.step(frames_per_touch - 2);
        // Checked after each touch, so a lost one is reported at once with its cell, before later
        // moves go astray on a board the solver did not expect.
        ASSERT_EQ(log::count("Click4"), i + 1) << "touch " << i + 1 << " on cell " << (*moves)[i] << " was lost";
      }
    }
}

TEST_F(FifteenNumberTest, TheClockCountsWholeSecondsAndCarriesTheRest) {
  start_round();
  const double started = h.now();
  // 55 frames are about 0.92 s, so the first second is not yet full even with the frame of the
  // Start touch.
  h.step(55);
  EXPECT_TRUE(h.shows_text("TIME :0"));
  ASSERT_TRUE(h.step_until([&] { return h.shows_text("TIME :1"); }, 1.2));
  EXPECT_NEAR(h.now() - started, 1.0, 1.5 / 60);
  EXPECT_FLOAT_EQ(game->m_time1, 1);

  // A frame that brings the gathered time to 1.4 counts one second and keeps the 0.4.
  game->m_time = 1.3;
  h.game().time().set_fixed_step(0.1f);
  h.step();
  // Back to the usual step, so that the next frame adds a sixtieth and cannot fill another second:
  // 0.4 + 0.017 stays below 1.
  h.game().time().set_fixed_step(1.0f / 60);
  EXPECT_FLOAT_EQ(game->m_time1, 2);
  EXPECT_NEAR(game->m_time, 0.4, 1e-6);
  h.step();
  EXPECT_TRUE(h.shows_text("TIME :2"));
}

TEST_F(FifteenNumberTest, AMinuteOfFramesShowsSixtySeconds) {
  start_round();
  // The frame of the touch on Start already counts.
  h.step(60 * 60 - 2);
  EXPECT_TRUE(h.shows_text("TIME :59"));
  h.step();
  EXPECT_TRUE(h.shows_text("TIME :60")) << game->m_time1 << " s and " << game->m_time;
}

TEST_F(FifteenNumberTest, ARoundOfEighteenSecondsAndABitShowsAndStoresEighteen) {
  start_round();
  // Set back one frame, because the frame of the touch on Start belongs to the round.
  const double started = h.now() - 1.0 / 60;
  arrange(fifteen_test::one_move_left(14));
  // With the touch and the last move's flight the round lasts 18.15 s.
  h.step(1073);
  move(15);
  ASSERT_TRUE(won());
  const double round = h.now() - started;
  ASSERT_NEAR(round, 18.15, 0.5 / 60);
  h.step();
  EXPECT_TRUE(h.shows_text("YOU TIME IS : 18")) << round << " s";
  EXPECT_EQ(h.settings().get_int("time", -1), 18);
}

// The text shows the value stored before this win, while the setting keeps the larger of the two:
// with 50 stored, a win at 60 shows 50 and stores 60, and a win at 40 leaves 50.
TEST(FifteenNumber, TheStoredTimeKeepsTheLongestWin) {
  struct Case {
    const char* name;
    int stored;  // -1: absent
    int seconds;
    const char* shows_last;
    int keeps;
  } cases[] = {{"nothing stored", -1, 37, "YOU LAST TIME IS : 0", 37},
               {"a shorter win", 50, 40, "YOU LAST TIME IS : 50", 50},
               {"a longer win", 50, 60, "YOU LAST TIME IS : 50", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness run;
    if (c.stored >= 0) run.settings().set_int("time", c.stored);
    run.start_at("15");
    FifteenNumber* g = FifteenNumber::instance;
    ASSERT_TRUE(run.click("Start"));
    fifteen_test::arrange(g->a_sr, g->m_toWin, fifteen_test::one_move_left(14));
    // Setting the counters saves playing out up to a minute of frames. Zero gathered time leaves
    // nearly a whole second for the last flight, so the count does not tick over before the win.
    g->m_time1 = static_cast<float>(c.seconds);
    g->m_time = 0;
    run.tap(g->m_toWin[15].xy());
    ASSERT_TRUE(run.step_until([&] { return g->winText->object().active_self(); }, 3));
    run.step();
    EXPECT_TRUE(run.shows_text("YOU TIME IS : " + std::to_string(c.seconds)));
    EXPECT_TRUE(run.shows_text(c.shows_last));
    // This looks for the running clock only; "YOU TIME IS :" does not contain "TIME :".
    EXPECT_FALSE(run.shows_text("TIME :"));
    EXPECT_EQ(run.settings().get_int("time", -1), c.keeps);
  }
}

TEST_F(FifteenNumberTest, AWinClearsTheBoardAwardsOnePointAndASecondRoundStartsAtZero) {
  ASSERT_NE(GoogleAdManager::instance, nullptr);
  // Starting from zero lets `currentStep` be compared with the round number, and two rounds stay
  // far below 100.
  GoogleAdManager::instance->countStep = 100;
  GoogleAdManager::instance->currentStep = 0;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    start_round();
    // In the second round this shows that the seconds of the first, at least one by then, were
    // cleared.
    EXPECT_EQ(game->m_time1, 0);
    h.step(70);
    EXPECT_GE(game->m_time1, 1);
    arrange(fifteen_test::one_move_left(11));
    move(15);
    ASSERT_TRUE(won());
    EXPECT_TRUE(log::contains("Text"));
    EXPECT_EQ(h.times_played("phrases 1"), round);
    EXPECT_EQ(GoogleAdManager::instance->currentStep, round);
    h.step();
    EXPECT_EQ(h.find("PuzzlesConteiner"), nullptr);
    EXPECT_TRUE(game->gmo->active_self());
    EXPECT_TRUE(h.shows_text("Slide the tiles"));
    // The point reaches the settings some time after the win, so it is waited for and not read at
    // once.
    ASSERT_TRUE(h.step_until([&] { return h.settings().get_int("score", 0) == round; }, 10));
    EXPECT_FALSE(game->m_start);
  }
}

TEST_F(FifteenNumberTest, AfterTheWinTouchesAndTheBackKeyAreIgnoredButTheBackButtonLeaves) {
  start_round();
  arrange(fifteen_test::one_move_left(14));
  move(15);
  ASSERT_TRUE(won());
  h.step();
  h.back();
  h.step();
  // Scene 2 is the board and scene 1 is where leaving it leads. The key changes neither the scene
  // nor the sound count.
  EXPECT_EQ(h.scene(), 2);
  EXPECT_EQ(h.times_played("effects 2"), 0);
  h.tap({0, 0});
  EXPECT_EQ(h.scene(), 2);
  ASSERT_TRUE(h.click("Back"));
  h.step();
  EXPECT_EQ(h.scene(), 1);
  EXPECT_EQ(h.times_played("effects 12"), 1);
}

// The sound and the step depend on the way out, not on whether a round is running. An abandoned
// round stores no time.
TEST(FifteenNumber, BackKeyLeavesWithoutAStepAndTheBackButtonCountsOne) {
  struct Case {
    const char* name;
    bool button;
    bool in_round;
    const char* sound;
    int steps;
  } cases[] = {{"back key, idle", false, false, "effects 2", 0},
               {"back key, in a round", false, true, "effects 2", 0},
               {"back button, idle", true, false, "effects 12", 1},
               {"back button, in a round", true, true, "effects 12", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness run;
    run.start_at("15");
    GoogleAdManager::instance->countStep = 100;
    GoogleAdManager::instance->currentStep = 0;
    if (c.in_round) {
      ASSERT_TRUE(run.click("Start"));
    }
    if (c.button) {
      ASSERT_TRUE(run.click("Back"));
    } else {
      run.back();
    }
    run.step();
    EXPECT_EQ(run.scene(), 1);
    EXPECT_EQ(run.times_played(c.sound), 1);
    EXPECT_EQ(GoogleAdManager::instance->currentStep, c.steps);
    EXPECT_FALSE(run.settings().has_key("time"));
  }
}

TEST_F(FifteenNumberTest, AShuffledBoardSolvedByTouchesIsWonWithItsTimeShownAndStored) {
  start_round();
  h.step(30);
  auto moves = fifteen_test::solve(board());
  ASSERT_TRUE(moves.has_value()) << "the shuffled board cannot be solved";
  for (int c : *moves) {
    Board b = board();
    int empty = -1;
    for (int i = 0; i < 16; ++i)
      if (b[static_cast<std::size_t>(i)] == fifteen_test::kEmpty) empty = i;
    // The solver lists cells to touch in order, so a cell that is already empty would mean the
    // board and the solution have parted. The next check makes sure the win does not come before
    // the last move.
    ASSERT_NE(empty, c);
    ASSERT_FALSE(won());
    move(c);
  }
  ASSERT_TRUE(won());
  h.step();
  const int seconds = static_cast<int>(game->m_time1);
  EXPECT_GT(seconds, 0);
  EXPECT_TRUE(h.shows_text("YOU WIN!"));
  EXPECT_TRUE(h.shows_text("YOU TIME IS : " + std::to_string(seconds)));
  EXPECT_TRUE(h.shows_text("YOU LAST TIME IS : 0"));
  EXPECT_EQ(h.settings().get_int("time", -1), seconds);
  // One sound per listed move means that no touch was lost and none moved a tile twice.
  EXPECT_EQ(h.times_played("effects 6"), static_cast<int>(moves->size()));
}

TEST(FifteenNumberShuffle, EveryShuffledBoardCanBeSolvedOverManySeeds) {
  for (std::uint64_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Harness h({.seed = seed});
    h.start_at("15");
    FifteenNumber* g = FifteenNumber::instance;
    ASSERT_TRUE(h.click("Start"));
    Board b = fifteen_test::read_board(g->a_sr, g->m_toWin);
    // No cell may hold its own number, and that includes the slot, which may not start on cell 15.
    for (int c = 0; c < 16; ++c) EXPECT_NE(b[static_cast<std::size_t>(c)], c);
    EXPECT_TRUE(fifteen_test::solve(b).has_value());
  }
}

TEST(C_Split, ANegativeDeltaIsStoredAsZero) {
  C_Split::Delta(-1);
  EXPECT_EQ(C_Split::Delta(), 0);
  C_Split::Delta(0.25f);
  EXPECT_EQ(C_Split::Delta(), 0.25f);
  // The delta is static and outlives this test, so it is put back to zero for whatever runs next
  // in the process.
  C_Split::Delta(0);
}
