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
