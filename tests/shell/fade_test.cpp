/*
 * Drives C_Zatemnenie on an overlay built by hand in the menu scene. A fade raises the overlay's
 * alpha past 1, then swaps two objects or loads a scene; after a swap, or for f_StarScene, alpha
 * falls until it is below the target. The first step runs inside the starting call and the others
 * one a frame, so the tests set alpha first and then count frames.
 */
#include <gtest/gtest.h>

#include "shell/fade.h"
#include "tests/support/harness.h"

using namespace engine;

class FadeTest : public ::testing::Test {
 protected:
  Harness h;
  C_Zatemnenie* fade = nullptr;
  SpriteRenderer* overlay = nullptr;
  BoxCollider* box = nullptr;
  SceneObject* current = nullptr;
  SceneObject* destination = nullptr;

  void SetUp() override {
    h.start_at("Main");
    SceneObject& o = create_object("Overlay");
    overlay = &o.add<SpriteRenderer>();
    box = &o.add<BoxCollider>();
    box->set_enabled(false);
    fade = &o.add<C_Zatemnenie>();
    fade->msr_spriterend = overlay;
    fade->alfa = 2;
    fade->ms_BoxColl = box;
    current = &create_object("Current");
    destination = &create_object("Destination");
    destination->set_active(false);
  }
  float alpha() const { return overlay->color.a; }
};

TEST_F(FadeTest, FadeThroughDarkensSwapsAndLightensBlockingTouchesMeanwhile) {
  overlay->color.a = 0;
  // The flag is static and outlives a single fade. Setting it to true first shows that the fade
  // itself clears it.
  C_Zatemnenie::darkEnd = true;
  fade->f_zatemnenie(current, destination);
  EXPECT_FALSE(C_Zatemnenie::darkEnd);
  EXPECT_TRUE(box->enabled());
  // Stops on the frame where alpha first passes 1; the swap belongs to the next frame.
  h.step_until([&] { return alpha() > 1.0f; }, 5);
  EXPECT_TRUE(current->active_self());
  h.step();
  EXPECT_FALSE(current->active_self());
  EXPECT_TRUE(destination->active_self());
  ASSERT_TRUE(h.step_until([&] { return C_Zatemnenie::darkEnd; }, 5));
  // The fade ends on the first value under 0 and does not clamp it, so alpha is left slightly
  // negative.
  EXPECT_LT(alpha(), 0.0f);
  EXPECT_FALSE(box->enabled());
}

TEST_F(FadeTest, StartingValuesDecideHowManyStepsEachFadeTakes) {
  // Overlay already fully dark: the swap comes on the first step.
  overlay->color.a = 1.5f;
  fade->f_zatemnenie(current, destination);
  EXPECT_FALSE(current->active_self());

  // Exactly 1.0 still darkens one step first.
  current->set_active(true);
  destination->set_active(false);
  overlay->color.a = 1.0f;
  // The first fade is still lightening here; this call replaces it, so alpha moves up from 1.0
  // undisturbed.
  fade->f_zatemnenie(current, destination);
  EXPECT_TRUE(current->active_self());
  EXPECT_GT(alpha(), 1.0f);
  h.step();
  EXPECT_FALSE(current->active_self());
}

TEST_F(FadeTest, ClearingBelowTheTargetEndsAtOnceAndOnlyDisablesTheCollider) {
  overlay->color.a = 0.2f;
  // Enabled by hand so that the fade's switching it off can be seen.
  box->set_enabled(true);
  fade->f_StarScene(0.5f);
  EXPECT_FLOAT_EQ(alpha(), 0.2f);
  EXPECT_FALSE(box->enabled());
  EXPECT_EQ(fade->running_routines(), 0u);
}

TEST_F(FadeTest, FadeOutLoadsTheSceneWhenDarkAndAtOnceWhenAlreadyDark) {
  overlay->color.a = 0.5f;
  fade->f_EndLvl(2);
  h.step(10);
  // Ten frames are too few to darken from 0.5, so the menu must still be there.
  EXPECT_EQ(h.scene(), 1);
  ASSERT_TRUE(h.step_until([&] { return h.scene() == 2; }, 3));
}

TEST_F(FadeTest, AlreadyDarkFadeOutLoadsOnTheFirstStep) {
  overlay->color.a = 1.2f;
  fade->f_EndLvl(2);
  h.step();
  EXPECT_EQ(h.scene(), 2);
}

TEST_F(FadeTest, ANewFadeReplacesTheOneRunning) {
  overlay->color.a = 0.5f;
  fade->f_EndLvl(2);
  fade->f_StarScene(0);
  // Were both running they would cancel out and never end.
  ASSERT_TRUE(h.step_until([&] { return fade->running_routines() == 0; }, 3));
  EXPECT_LT(alpha(), 0.0f);
  // Long enough for the replaced fade to have loaded scene 2, had its load only been delayed.
  h.step(120);
  EXPECT_EQ(h.scene(), 1);
}

TEST_F(FadeTest, WorksWithoutABoxCollider) {
  // The collider is optional: a null one is skipped both when the fade starts and when it ends.
  fade->ms_BoxColl = nullptr;
  overlay->color.a = 0;
  fade->f_zatemnenie(current, destination);
  ASSERT_TRUE(h.step_until([&] { return C_Zatemnenie::darkEnd; }, 5));
  EXPECT_TRUE(destination->active_self());
}
