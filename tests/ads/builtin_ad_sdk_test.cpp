/*
 * Checks what the built-in advert SDK puts on screen and records, driven through GoogleAdManager
 * in a running game. Several tests set countStep to 1, so that a single ShowInterStitialByStep
 * call tries to show an interstitial at once. A frame is then stepped before the screen is
 * searched for it.
 */
#include "engine/platform/builtin_ad_sdk.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/ad_manager.h"
#include "ads/gdpr_manager.h"
#include "tests/ads/ads_fixture.h"

using namespace engine;

TEST(BuiltInAdSdk, TheGameClockStandsStillUnderAFullScreenAdvertAndItsCloseReturns) {
  AdvertWorld world("US");
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_logged(h, "HandleInterstitialLoaded event received"));
  GoogleAdManager& m = *GoogleAdManager::instance;
  m.countStep = 1;
  GoogleAdManager::ShowInterStitialByStep();
  EXPECT_EQ(log::count("SHOW INTER"), 1u);
  h.step();
  ASSERT_NE(h.find("Advert Interstitial"), nullptr);
  EXPECT_TRUE(h.game().time().paused());
  // Renewed at once: a new interstitial is loading under the one on show.
  EXPECT_EQ(requests_of("interstitial").size(), 2u);
  double clock = h.now();
  // The back key in the menu would end the game: under the advert it goes to the advert.
  h.back();
  // Twenty frames pass without the clock moving or the close button appearing; it takes a further
  // second of real time to bring the button up.
  h.step(20);
  EXPECT_FALSE(h.game().quitting());
  EXPECT_EQ(h.now(), clock);
  EXPECT_EQ(h.find("Advert Close"), nullptr);
  step_game_real_seconds(h, 1.0);
  EXPECT_EQ(h.now(), clock);
  ASSERT_NE(h.find("Advert Close"), nullptr);
  ASSERT_TRUE(h.click("Advert Close"));
  h.step(2);
  EXPECT_EQ(h.find("Advert Interstitial"), nullptr);
  EXPECT_FALSE(h.game().time().paused());
  EXPECT_GT(h.now(), clock);
  // Checked again after the close: the back press must not have been kept and handed to the menu
  // once the advert was gone.
  EXPECT_FALSE(h.game().quitting());
}

TEST(BuiltInAdSdk, TouchingTheAdvertOpensItsStorePage) {
  AdvertWorld world("US");
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_logged(h, "HandleInterstitialLoaded event received"));
  GoogleAdManager::instance->countStep = 1;
  GoogleAdManager::ShowInterStitialByStep();
  h.step();
  ASSERT_TRUE(h.click("Advert Title"));
  const auto& urls = h.game().device().opened_urls();
  ASSERT_FALSE(urls.empty());
  // rfind from position 0 matches only at the start, so this tests the prefix whatever id follows.
  EXPECT_EQ(urls.back().rfind("market://details?id=", 0), 0u) << urls.back();
  EXPECT_NE(h.find("Advert Interstitial"), nullptr);
}

TEST(BuiltInAdSdk, AShowBeforeTheLoadPutsNothingOnTheScreen) {
  // A load delay of 5 s keeps the interstitial pending while the show is tried.
  AdvertWorld world("US", {"ads.load_delay=5"});
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_sdk_started(h));
  GoogleAdManager::instance->countStep = 1;
  GoogleAdManager::ShowInterStitialByStep();
  h.step(3);
  EXPECT_EQ(log::count("ad show interstitial: not loaded, nothing shown"), 1u);
  EXPECT_EQ(h.find("Advert Interstitial"), nullptr);
  // A show that puts up nothing must not stop the clock, since there would be no advert to close
  // and set it going again.
  EXPECT_FALSE(h.game().time().paused());
}

TEST(BuiltInAdSdk, EveryRequestIsTracedWithItsExtras) {
  AdvertWorld world("US", {"ads.under_age_consent=true"});
  Harness h(world.def);
  // An answer of No is stored before the launch, so the requests carry npa=1 without the window
  // being opened.
  h.settings().set_int("gdpr", 1);
  h.settings().set_int("gdpr_sdk", 0);
  h.start_at("Main");
  ASSERT_TRUE(until_sdk_started(h));
  auto lines = log::recent();
  auto traced = [&](const std::string& tail) {
    return std::count_if(lines.begin(), lines.end(), [&](const log::Line& l) {
      // Only the end of each line is compared, as its beginning is not fixed. The length test
      // comes first because the subtraction would wrap on a shorter line and compare would throw.
      return l.level == log::Level::Trace && l.text.size() >= tail.size() &&
             l.text.compare(l.text.size() - tail.size(), tail.size(), tail) == 0;
    });
  };
  EXPECT_EQ(
      traced(" trace ad request banner unit= size=320x50 position=bottom npa=1 tag_for_under_age_of_consent=true"), 1);
  EXPECT_EQ(traced(" trace ad request interstitial unit= npa=1 tag_for_under_age_of_consent=true"), 1);
}

TEST(BuiltInAdSdk, TurnedOffItRecordsRequestsAndServesNothing) {
  AdvertWorld world("US", {"ads.sdk=off"});
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_sdk_started(h));
  step_game_real_seconds(h, 3);
  // No failure is reported either, so no retry follows. In fail mode the interstitial would be
  // asked again at 1.5 s, giving a third request within these 3 s.
  EXPECT_EQ(builtin_sdk().requests().size(), 2u);
  EXPECT_EQ(log::count_prefix("HandleAdLoaded"), 0u);
  EXPECT_EQ(log::count_prefix("HandleInterstitialFailedToLoad"), 0u);
  EXPECT_EQ(h.find("Advert Banner"), nullptr);
  GoogleAdManager::instance->countStep = 1;
  GoogleAdManager::ShowInterStitialByStep();
  h.step();
  EXPECT_EQ(h.find("Advert Interstitial"), nullptr);
  EXPECT_FALSE(h.game().time().paused());
}
