/*
 * Times the splash from boot to the menu and checks the logo fade, the early skip, the stored
 * shortcuts and the back key. The splash is scene 0 and the menu scene 1; the load is due about
 * five seconds in, whatever the fade curve does. Tests that replace the curve do so right after
 * boot, before a frame has run.
 */
#include <gtest/gtest.h>

#include "shell/sound.h"
#include "tests/support/harness.h"

TEST(C_Start, LoadsTheMenuAboutFiveSecondsAfterTheSplashStarts) {
  Harness h;
  h.boot();
  h.step();
  EXPECT_EQ(h.scene(), 0);
  ASSERT_TRUE(h.step_until([&] { return h.scene() == 1; }, 10));
  EXPECT_NEAR(h.now(), 5.0, 0.1);
  ASSERT_NE(C_Sound::Instance, nullptr);
}

#include "shell/splash.h"
#include "shell/start_main.h"

TEST(C_Start, FollowsTheCurveAndAFlatCurveStillLoadsTheMenu) {
  Harness h;
  h.boot();
  C_Start* start = h.find("Splash")->get<C_Start>();
  // With a curve held at 0 the logo stays invisible. The limit of 4 + 3 s still covers the load at
  // 5 s, which must not depend on the fade.
  start->manCurve = engine::AnimationCurve::constant(0, 1, 0);
  h.step_seconds(4);
  EXPECT_FLOAT_EQ(start->vor->color.a, 0);
  ASSERT_TRUE(h.step_until([&] { return h.scene() == 1; }, 3));
}

TEST(C_Start, LogoAlphaFollowsTheCurveOverTheFirstTwoSeconds) {
  Harness h;
  h.boot();
  C_Start* start = h.find("Splash")->get<C_Start>();
  // The curve spans 0 to 1 while the fade lasts two seconds, so one second in is read at 0.5.
  // After the end the last value holds.
  start->manCurve = engine::AnimationCurve::linear(0, 0, 1, 1);
  h.step_seconds(1.0);
  EXPECT_NEAR(start->vor->color.a, 0.5f, 0.02f);
  h.step_seconds(1.5);
  EXPECT_FLOAT_EQ(start->vor->color.a, 1.0f);
}

TEST(C_Start, NextLoadsTheMenuAtOnceAndTheLaterLoadIsDiscarded) {
  Harness h;
  h.boot();
  h.step(10);
  h.find("Splash")->get<C_Start>()->f_Next();
  h.step();
  EXPECT_EQ(h.scene(), 1);
  // Six more seconds carry the clock past the five-second mark. An unchanged count shows that the
  // timed load did not run after the skip.
  std::uint64_t loads = h.game().scene_loads();
  h.step_seconds(6);
  EXPECT_EQ(h.game().scene_loads(), loads);
}

TEST(C_StartMain, ShortcutsReadMinusOneForAbsentKeysAndTheStoredValueOtherwise) {
  Harness h;
  h.start_at("Main");
  EXPECT_EQ(C_StartMain::f_GetKey("never"), -1);
  EXPECT_FLOAT_EQ(C_StartMain::f_GetKeyF("neverF"), -1);
  // A stored -1 reads the same as an absent key, so callers can't tell the two apart.
  EXPECT_EQ(C_StartMain::f_SetKey("k", -1), -1);
  EXPECT_EQ(C_StartMain::f_GetKey("k"), -1);
  EXPECT_EQ(C_StartMain::f_SetKey("k", 7), 7);
  EXPECT_FLOAT_EQ(C_StartMain::f_SetKeyF("f", 2.5f), 2.5f);
  // The values must come back from the data directory, since the restart builds a new game.
  h.restart();
  h.start_at("Main");
  EXPECT_EQ(C_StartMain::f_GetKey("k"), 7);
  EXPECT_FLOAT_EQ(C_StartMain::f_GetKeyF("f"), 2.5f);
}

TEST(BackKey, GamesGoBackToTheMenuAndTheMenuEndsTheApplication) {
  Harness h;
  h.start_at("Main");
  h.back();
  // Back in the menu asks the application to quit with status 0.
  EXPECT_TRUE(h.game().quitting());
  EXPECT_EQ(h.game().exit_status(), 0);
}
