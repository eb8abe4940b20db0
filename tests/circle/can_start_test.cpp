/*
 * Checks C_CanStart alone, placed by hand in the menu scene: it registers itself as Instance, its
 * flag goes up and stays up, and each sound method plays its own clip.
 */
#include "circle/can_start.h"

#include <gtest/gtest.h>

#include "tests/support/harness.h"

using namespace engine;

TEST(C_CanStart, FlagIsSetOnceAndItsTwoSoundsPlay) {
  Harness h;
  h.start_at("Main");
  C_CanStart& cs = create_object("Intro").add<C_CanStart>();
  cs.blick = assets::clip("sounds/blick.wav");
  cs.blickLine = assets::clip("sounds/blick_line.wav");
  EXPECT_EQ(C_CanStart::Instance, &cs);
  EXPECT_FALSE(cs.camStart);
  cs.f_CanStart();
  cs.f_CanStart();
  EXPECT_TRUE(cs.camStart);
  // Drops anything played earlier, so the count of two covers these calls alone.
  h.backend().clear_played();
  cs.f_PlaySound();
  cs.f_PlayLineSound();
  ASSERT_EQ(h.played().size(), 2u);
  EXPECT_EQ(h.played()[0].name, "blick");
  EXPECT_EQ(h.played()[1].name, "blick_line");
}
