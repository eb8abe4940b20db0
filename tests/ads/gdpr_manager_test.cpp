/*
 * Opens the consent window in a running game, answers it during its fade-in and closes it. The
 * adverts must be requested again under the new answer at once, while the window is still fading
 * out.
 */
#include "ads/gdpr_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/ad_manager.h"
#include "tests/ads/ads_fixture.h"

using namespace engine;

TEST(GDPRManager, ClosingDuringTheFadeInFadesOutAndTheResetFollowsTheNewAnswer) {
  AdvertWorld world("US");
  Harness h(world.def);
  // Only the answered flag is stored, so the start-up skips the question and gdpr_sdk stays absent
  // until a button is clicked.
  h.settings().set_int("gdpr", 1);
  h.start_at("Main");
  ASSERT_TRUE(until_sdk_started(h));
  std::size_t before = builtin_sdk().requests().size();
  iBrelServices::GDPRManager::ShowGDPRWindow();
  h.step(2);
  auto* group = h.find("GDPR_English")->get<PanelGroup>();
  // An alpha strictly between 0 and 1 proves that the clicks below land during the fade-in.
  EXPECT_GT(group->alpha, 0);
  EXPECT_LT(group->alpha, 1);
  ASSERT_TRUE(h.click("GDPR Policy"));
  ASSERT_FALSE(h.game().device().opened_urls().empty());
  EXPECT_EQ(h.game().device().opened_urls().back(), "https://127.0.0.1/policy");
  EXPECT_FALSE(h.settings().has_key("gdpr_sdk"));
  ASSERT_TRUE(h.click("GDPR No"));
  EXPECT_EQ(h.settings().get_int("gdpr_sdk", 1), 0);
  ASSERT_TRUE(h.click("GDPR Close"));
  // The finish action ran at once: the adverts were made again, non-personalised.
  ASSERT_GT(builtin_sdk().requests().size(), before);
  // Starts at the old count, so only the requests made after the close are checked.
  for (std::size_t i = before; i < builtin_sdk().requests().size(); ++i)
    EXPECT_EQ(builtin_sdk().requests()[i].request.extras.count("npa"), 1u);
  float a = h.find("GDPR_English")->get<PanelGroup>()->alpha;
  h.step();
  ASSERT_NE(h.find("GDPR_English"), nullptr);
  EXPECT_LT(h.find("GDPR_English")->get<PanelGroup>()->alpha, a);
  h.step(14);
  EXPECT_EQ(h.find("GDPR_English"), nullptr);
}
