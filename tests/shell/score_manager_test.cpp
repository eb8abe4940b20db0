/*
 * Follows earned points from ShowText through the popup's rise and fade to the total stored under
 * "score" in the settings. Points are multiplied by scorecount, shown in the label, and added when
 * the popup ends; later awards wait their turn. The tests drive this by game time and read the
 * stored total, the label and the log. They also cover unusual speeds, leaving the scene midway
 * and totals at the integer limit.
 */
#include <gtest/gtest.h>

#include <climits>

#include "shell/scene_kit.h"
#include "shell/scenes.h"
#include "shell/score_manager.h"
#include "tests/support/harness.h"

using namespace engine;

// Each test starts in scene 2 with a score manager on a canvas of its own, rising 50 units a
// second and doubling the points.
class ScoreManagerTest : public ::testing::Test {
 protected:
  Harness h;
  ScoreManager* score = nullptr;
  void SetUp() override {
    h.start_at(2);
    score = &ScoreManager::create(kit::canvas("Test Canvas"), ScoreManagerDef{.y_move = 50, .scorecount = 2});
  }
  // A total that was not yet stored reads as 0.
  int total() { return h.settings().get_int("score", 0); }
};

TEST_F(ScoreManagerTest, PopupRisesFadesThenAddsScorecountTimesTheScore) {
  Vec2 start = score->scoreTextTransform->anchored_position;
  score->ShowText(3);
  EXPECT_TRUE(log::contains("ghgh3"));
  EXPECT_EQ(score->scoreText->text, "+ Score 6 point");
  // Rising 50 units at 50 per second takes a second; opaque after 0.2 s.
  h.step_seconds(0.25);
  // Alpha may run past 1, so the test asks for at least 1 instead of equality.
  EXPECT_GE(score->scoreText->color.a, 1.0f);
  EXPECT_GT(score->scoreTextTransform->anchored_position.y, start.y);
  h.step_seconds(0.8);
  EXPECT_NEAR(score->scoreTextTransform->anchored_position.y, start.y + 50, 1e-3);
  // The rise is over, but points are paid at the end of the fade.
  EXPECT_EQ(total(), 0);
  // The fade takes as long as the rise; the label stays opaque until its last 0.2 s.
  h.step_seconds(0.7);
  EXPECT_GE(score->scoreText->color.a, 1.0f);
  ASSERT_TRUE(h.step_until([&] { return total() == 6; }, 0.5));
  // One frame was spent in start_at; the rise and the fade then take one second each.
  EXPECT_NEAR(h.now(), 1.0 / 60 + 2.0, 0.1);
  // The label goes back to its exact starting place, so popups don't drift upwards.
  EXPECT_EQ(score->scoreTextTransform->anchored_position, start);
  EXPECT_TRUE(log::contains("SCORE 6"));
}

TEST_F(ScoreManagerTest, EdgeValuesOfRiseAndScorecount) {
  struct Case {
    const char* name;
    float y_move;
    int scorecount;
    int expect_total;
    double within;
  };
  // With no rise there is nothing to wait for and the award comes almost at once. A negative speed
  // takes as long as the same positive one, about 2 s in total.
  for (Case c :
       {Case{"no rise", 0, 1, 4, 0.05}, Case{"sinking", -50, 1, 4, 2.2}, Case{"scorecount 0", 50, 0, 0, 2.2}}) {
    SCOPED_TRACE(c.name);
    h.settings().set_int("score", 0);
    score->YMove = c.y_move;
    score->scorecount = c.scorecount;
    score->ShowText(4);
    double begun = h.now();
    h.step_until([&] { return score->pending_awards() == 0; }, 5);
    EXPECT_LE(h.now() - begun, c.within);
    EXPECT_EQ(total(), c.expect_total);
  }
  EXPECT_EQ(score->scoreText->text, "+ Score 0 point");
}

TEST_F(ScoreManagerTest, AwardsArrivingDuringAPopupAreQueuedAndEachReachesTheTotal) {
  h.settings().set_int("score", 10);
  score->ShowText(1);
  h.step_seconds(0.5);
  score->ShowText(2);
  score->ShowText(3);
  // The popup on screen counts as pending too, so one running and two queued make 3.
  EXPECT_EQ(score->pending_awards(), 3u);
  // The first award brings 10 + 1 * 2 = 12, and the label already shows the next one, 2 * 2 = 4.
  ASSERT_TRUE(h.step_until([&] { return total() == 12; }, 3));
  EXPECT_EQ(score->scoreText->text, "+ Score 4 point");
  ASSERT_TRUE(h.step_until([&] { return score->pending_awards() == 0; }, 6));
  EXPECT_EQ(total(), 10 + 2 * (1 + 2 + 3));
}

TEST_F(ScoreManagerTest, LeavingTheSceneMidPopupKeepsEveryPointEarned) {
  score->ShowText(5);
  h.step_seconds(0.3);
  score->ShowText(1);
  h.back();
  h.game().load_scene(scenes::kMenu);
  // Leaving pays out both the running popup and the queued one: (5 + 1) * 2 = 12.
  h.step();
  EXPECT_EQ(h.scene(), 1);
  EXPECT_EQ(total(), 12);
  // The new game reads the same data directory, so the total must have been saved.
  h.restart();
  EXPECT_EQ(h.settings().get_int("score", 0), 12);
}

TEST_F(ScoreManagerTest, ATotalNearTheLimitStaysThereInsteadOfTurningNegative) {
  struct Case {
    const char* name;
    int stored;
    int scorecount;
    int score;
    int expect_total;
  };
  // The first two rows overflow in the sum, the third already in the product INT_MAX * 3. Both
  // steps have to stop at INT_MAX.
  for (Case c : {Case{"sum past the limit", INT_MAX - 3, 2, 5, INT_MAX}, Case{"at the limit", INT_MAX, 1, 1, INT_MAX},
                 Case{"points past the limit", 10, INT_MAX, 3, INT_MAX}}) {
    SCOPED_TRACE(c.name);
    h.settings().set_int("score", c.stored);
    // Without a rise the popup ends almost immediately, well inside the one-second limit.
    score->YMove = 0;
    score->scorecount = c.scorecount;
    score->ShowText(c.score);
    ASSERT_TRUE(h.step_until([&] { return score->pending_awards() == 0; }, 1));
    EXPECT_EQ(total(), c.expect_total);
    EXPECT_TRUE(log::contains("SCORE " + std::to_string(c.expect_total)));
  }
  EXPECT_EQ(score->scoreText->text, "+ Score " + std::to_string(INT_MAX) + " point");
}
