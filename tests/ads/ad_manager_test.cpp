/*
 * Runs the whole game against a loopback server and checks how GoogleAdManager starts, paces,
 * retries and switches off adverts. Most tests build an AdvertWorld, start the "Main" scene, step
 * until a log line or SDK state appears, then read the requests the built-in SDK recorded. The
 * world is declared before the Harness because its settings point at that server, and locals are
 * destroyed in reverse, so the server outlives the game. Network answers need real time, while
 * pacing runs on the game clock and retries on the game's real time.
 */
#include "ads/ad_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/gdpr_manager.h"
#include "tests/ads/ads_fixture.h"

using namespace engine;

TEST(GoogleAdManagerStartUp, FirstLaunchInsideTheRegionAsksBeforeAnyRequestThenYes) {
  AdvertWorld world("DE");
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(step_real_until(h, [&] { return window_open(h); }));
  EXPECT_EQ(log::count("InetConection True"), 1u);
  EXPECT_EQ(log::count("REQUEST COUNTRY True"), 1u);
  EXPECT_EQ(log::count("Country DE"), 1u);
  // The window is open but unanswered, so neither a request nor the SDK itself may have started
  // yet.
  EXPECT_TRUE(builtin_sdk().requests().empty());
  EXPECT_FALSE(builtin_sdk().initialized());

  h.step(15);  // the fade-in: 0.2 s
  ASSERT_TRUE(h.click("GDPR Yes"));
  EXPECT_EQ(h.settings().get_int("gdpr", 0), 1);
  EXPECT_EQ(h.settings().get_int("gdpr_sdk", 0), 1);
  EXPECT_NE(h.find("GDPR Yes Panel"), nullptr);
  EXPECT_EQ(h.find("GDPR Main Panel"), nullptr);
  // Answered but not closed: the SDK waits for the close.
  EXPECT_TRUE(builtin_sdk().requests().empty());

  ASSERT_TRUE(h.click("GDPR Yes Panel Close"));
  EXPECT_TRUE(builtin_sdk().initialized());
  ASSERT_EQ(requests_of("banner").size(), 1u);
  ASSERT_EQ(requests_of("interstitial").size(), 1u);
  // Consent given leaves the request without extras; a refusal would put "npa" here.
  EXPECT_TRUE(requests_of("interstitial")[0].request.extras.empty());
  EXPECT_EQ(log::count("GDPR ACTIVE NON PERSONAL AD"), 0u);
  h.step(14);  // the fade-out: 0.2 s, then the window goes
  EXPECT_FALSE(window_open(h));
  ASSERT_TRUE(until_logged(h, "HandleAdLoaded event received"));
  EXPECT_NE(h.find("Advert Banner"), nullptr);

  // The next launch asks no region and starts the SDK at once.
  h.restart();
  // The stored answer survives the restart, which is why the region service still counts one hit
  // after two launches.
  h.start_at("Main");
  ASSERT_TRUE(until_sdk_started(h));
  EXPECT_EQ(world.server.hits("/json/"), 1);
  EXPECT_FALSE(window_open(h));
}

TEST(GoogleAdManagerStartUp, TheAnswerNoMakesEveryRequestNonPersonalised) {
  AdvertWorld world("DE");
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(step_real_until(h, [&] { return window_open(h); }));
  h.step(15);
  ASSERT_TRUE(h.click("GDPR No"));
  EXPECT_EQ(h.settings().get_int("gdpr", 0), 1);
  // The fallback of 1 is the opposite of the expected 0, so a key that was never written would
  // fail here.
  EXPECT_EQ(h.settings().get_int("gdpr_sdk", 1), 0);
  EXPECT_NE(h.find("GDPR No Panel"), nullptr);
  ASSERT_TRUE(h.click("GDPR No Panel Close"));
  // The first pass checks the launch in which the player answered, the second a launch that only
  // has the stored answer to go by.
  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE(launch);
    ASSERT_TRUE(until_sdk_started(h));
    ASSERT_FALSE(builtin_sdk().requests().empty());
    for (const auto& r : builtin_sdk().requests()) EXPECT_EQ(r.request.extras.at("npa"), "1") << r.kind;
    // The line is logged once per request. Clearing the log before each new launch keeps the two
    // counts comparable.
    EXPECT_EQ(log::count("GDPR ACTIVE NON PERSONAL AD"), builtin_sdk().requests().size());
    h.restart();
    log::clear();
    h.start_at("Main");
  }
  EXPECT_EQ(world.server.hits("/json/"), 1);
}

TEST(GoogleAdManagerStartUp, APlayerOutsideTheRegionIsAskedAgainEachLaunch) {
  AdvertWorld world("US");
  Harness h(world.def);
  for (int launch = 1; launch <= 2; ++launch) {
    SCOPED_TRACE(launch);
    h.start_at("Main");
    ASSERT_TRUE(until_sdk_started(h));
    EXPECT_FALSE(window_open(h));
    EXPECT_EQ(log::count("REQUEST COUNTRY False"), 1u);
    // Nothing is stored for a player outside the region, so the next launch has to ask the service
    // again.
    EXPECT_FALSE(h.settings().has_key("gdpr"));
    // The server lives through the restarts and its hits add up, 1 and then 2, while the log is
    // cleared after each launch.
    EXPECT_EQ(world.server.hits("/json/"), launch);
    for (const auto& r : builtin_sdk().requests()) EXPECT_EQ(r.request.extras.count("npa"), 0u);
    h.restart();
    log::clear();
  }
}

TEST(GoogleAdManagerStartUp, NoConnectionOrAFailedRegionRequestStartsNoAdverts) {
  struct Case {
    const char* name;
    LoopbackReply check, region;
    const char* inet;  // the first check's line
  };
  // The first case answers the check with a page that lacks the expected marker, as a login portal
  // would; the second passes the check and then fails the region request.
  std::vector<Case> cases = {
      {"portal", {.body = "<html>log in first</html>"}, {.body = region_answer("DE")}, "InetConection False"},
      {"region 500", {.body = kCheckPage}, {.status = 500}, "InetConection True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server;
    server.route("/check", c.check);
    server.route("/json/", c.region);
    Harness h(loopback_def(server));
    h.start_at("Main");
    // Waits for the start-up routines to end. Without this the negative checks below could pass
    // merely because the start-up was still under way.
    ASSERT_TRUE(step_real_until(h, [] { return GoogleAdManager::instance->running_routines() == 0; }));
    EXPECT_EQ(log::count(c.inet), 1u);
    EXPECT_FALSE(builtin_sdk().initialized());
    EXPECT_FALSE(window_open(h));
    EXPECT_FALSE(h.settings().has_key("gdpr"));
    // Both cases fetch the check page twice, though the expected connection line is logged once.
    EXPECT_EQ(server.hits("/check"), 2);
  }
}

TEST(GoogleAdManagerStartUp, OfflineTheGamePlaysOnWithoutAdverts) {
  Harness h;  // offline
  h.start_at("Main");
  h.step(5);
  EXPECT_EQ(log::count("InetConection False"), 1u);
  EXPECT_EQ(GoogleAdManager::instance->running_routines(), 0u);
  EXPECT_FALSE(builtin_sdk().initialized());
  // The check failed at once as offline, in the web layer, not by reaching out.
  EXPECT_EQ(log::count("http answer " + h.game().config().text("net.check_page") + " offline"), 2u);
}

TEST(GoogleAdManagerStartUp, FramesGoOnWhileTheCheckWaitsOnAServerThatNeverAnswers) {
  LoopbackServer server;
  server.route("/check", {.never_answer = true});
  // These values are added after the 1 s defaults of loopback_def, so that the check gives up
  // after 0.6 s.
  Harness h(loopback_def(server, {"http.timeout=0.6", "http.connect_timeout=0.6"}));
  h.start_at("Main");
  double worst = 0;
  auto t0 = std::chrono::steady_clock::now();
  // The five-second limit turns a check that never finishes into a failure at the count below
  // instead of an endless loop.
  while (log::count("InetConection False") == 0 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
    auto a = std::chrono::steady_clock::now();
    h.step();
    // Only the step is timed, not the sleep after it. A frame that blocked on the request would
    // take about 0.6 s, far above the 0.05 s allowed.
    worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(log::count("InetConection False"), 1u);
  EXPECT_LT(worst, 0.05);
  EXPECT_GE(server.hits("/check"), 1);
}

TEST(GoogleAdManager, AStoredOneKeepsTheSdkOffAndTwoCountsAsOn) {
  for (int stored : {1, 2}) {
    SCOPED_TRACE(stored);
    AdvertWorld world("US");
    Harness h(world.def);
    h.settings().set_int("AdmobDisabled", stored);
    h.start_at("Main");
    ASSERT_TRUE(until_logged(h, "REQUEST COUNTRY False"));
    // One more frame lets the start-up get past the logged line before the SDK is judged.
    h.step();
    EXPECT_EQ(builtin_sdk().initialized(), stored == 2);
    EXPECT_EQ(builtin_sdk().requests().empty(), stored == 1);
    // With a step count of 5, a single call only moves the counter: from 0 to 1 with adverts on,
    // while with adverts off it stays at 0.
    GoogleAdManager::instance->countStep = 5;
    GoogleAdManager::instance->currentStep = 0;
    GoogleAdManager::ShowInterStitialByStep();
    EXPECT_EQ(GoogleAdManager::instance->currentStep, stored == 1 ? 0 : 1);
  }
}

TEST(GoogleAdManager, DisableAdmobTurnsAdvertsOffForGood) {
  AdvertWorld world("US");
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_logged(h, "HandleAdLoaded event received"));
  ASSERT_NE(h.find("Advert Banner"), nullptr);
  GoogleAdManager::DisableAdmob();
  h.step();
  EXPECT_EQ(h.find("Advert Banner"), nullptr);
  // The loaded interstitial is dropped along with the banner, so nothing remains that could still
  // be shown in this launch.
  EXPECT_FALSE(GoogleAdManager::instance->has_interstitial());
  EXPECT_EQ(h.settings().get_int("AdmobDisabled", 0), 1);
  GoogleAdManager::ShowSmallBanner();
  // The stored 1 must be enough by itself: the new launch still reaches the region answer but
  // never starts the SDK.
  h.restart();
  h.start_at("Main");
  ASSERT_TRUE(until_logged(h, "REQUEST COUNTRY False"));
  h.step();
  EXPECT_FALSE(builtin_sdk().initialized());
}

TEST(GoogleAdManager, RequestOptionsFollowTheAgeSettings) {
  struct Case {
    bool children, under_age;
    bool child_directed;
    bool under_age_extra;
  };
  // The children setting wins over the age setting: with both true, the request is child-directed
  // and carries no under-age extra. That extra appears only for false and true.
  for (Case c : {Case{true, true, true, false}, Case{false, true, false, true}, Case{false, false, false, false},
                 Case{true, false, true, false}}) {
    SCOPED_TRACE(std::to_string(c.children) + std::to_string(c.under_age));
    AdvertWorld world("US", {std::string("ads.children_game=") + (c.children ? "true" : "false"),
                             std::string("ads.under_age_consent=") + (c.under_age ? "true" : "false")});
    Harness h(world.def);
    h.start_at("Main");
    ASSERT_TRUE(until_sdk_started(h));
    // One banner and one interstitial; the exact count also keeps the loop below from passing on
    // an empty list.
    ASSERT_EQ(builtin_sdk().requests().size(), 2u);
    for (const auto& r : builtin_sdk().requests()) {
      EXPECT_EQ(r.request.child_directed, c.child_directed);
      EXPECT_EQ(r.request.extras.count("tag_for_under_age_of_consent"), c.under_age_extra ? 1u : 0u);
      if (c.under_age_extra) {
        EXPECT_EQ(r.request.extras.at("tag_for_under_age_of_consent"), "true");
      }
    }
  }
}

TEST(GoogleAdManager, BannerSizes) {
  struct Case {
    int type;
    int w, h;
    bool smart;
  };
  // Type 0 is the smart size, whose width and height are not compared. Types 5 and 9 give the same
  // 320 by 50 as type 1.
  for (Case c : {Case{0, 0, 0, true}, Case{1, 320, 50, false}, Case{2, 300, 250, false}, Case{3, 468, 60, false},
                 Case{4, 728, 90, false}, Case{5, 320, 50, false}, Case{9, 320, 50, false}}) {
    SCOPED_TRACE(c.type);
    AdSize s = BannerSizeFor(static_cast<BannerAdType>(c.type));
    EXPECT_EQ(s.smart, c.smart);
    if (!c.smart) {
      EXPECT_EQ(std::make_pair(s.width, s.height), std::make_pair(c.w, c.h));
    }
  }
  // The second half takes a configured type and position through a real start-up, to show that
  // both reach the request.
  AdvertWorld world("US", {"ads.banner_type=5", "ads.banner_position=top"});
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_sdk_started(h));
  auto banners = requests_of("banner");
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].size.width, 320);
  EXPECT_EQ(banners[0].size.height, 50);
  EXPECT_EQ(banners[0].position, AdPosition::Top);
}

TEST(GoogleAdManager, TimePacedInterstitialWaitsSixtySecondsThenANewRandomPause) {
  AdvertWorld world("US", {"ads.inter_delay_min=30", "ads.inter_delay_max=40"});
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_logged(h, "HandleInterstitialLoaded event received"));
  GoogleAdManager& m = *GoogleAdManager::instance;
  // Each call comes too early and must be ignored. The loop leaves the clock between about 55 and
  // 60 s, so the step to 59.9 goes forward.
  while (h.now() < 55) {
    GoogleAdManager::ShowInterstitial();
    h.step_seconds(5);
  }
  h.step_seconds(59.9 - h.now());
  GoogleAdManager::ShowInterstitial();
  // An interstitial is already loaded, so the silence comes from the time limit. Neither line may
  // appear, and a refused call must not start a pause either.
  EXPECT_EQ(log::count("Show Inter"), 0u);
  EXPECT_EQ(log::count("Interstitial is not ready yet"), 0u);
  EXPECT_EQ(m.last_inter_time, 0);
  h.step_seconds(0.2);
  GoogleAdManager::ShowInterstitial();
  EXPECT_EQ(log::count("Show Inter"), 1u);
  EXPECT_NEAR(m.last_inter_time, h.now(), 0.001);
  // banner_time holds the pause drawn for the next interstitial, within the configured 30 to 40 s.
  EXPECT_GE(m.banner_time, 30);
  EXPECT_LE(m.banner_time, 40);
  EXPECT_TRUE(builtin_sdk().full_screen_showing());
  // The new interstitial has not loaded yet: the call still starts a new pause.
  float first_pause = m.banner_time;
  // The game clock stands still under the advert, so the wait for its close button is counted in
  // real time.
  step_game_real_seconds(h, 1.5);
  ASSERT_TRUE(h.click("Advert Close"));
  h.step_seconds(first_pause + 0.1);
  log::clear();
  GoogleAdManager::ShowInterstitial();
  // Either line proves that the call got past the pause; which one depends on whether the next
  // interstitial has loaded.
  EXPECT_EQ(log::count("Show Inter") + log::count("Interstitial is not ready yet"), 1u);
}

TEST(GoogleAdManager, AnInterstitialThatFailsIsAskedAgainAfterAGrowingPause) {
  AdvertWorld world("US", {"ads.sdk=fail", "ads.use_banner=false"});
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_sdk_started(h));
  double started = h.game().time().real_now();
  step_game_real_seconds(h, 10);
  // Loads fail 0.5 s after each request: at 0.5, 2, 4.5 and 9 s, asked again 1, 2, 4 and 8 s later.
  EXPECT_EQ(requests_of("interstitial").size(), 4u);
  EXPECT_EQ(log::count("HandleInterstitialFailedToLoad event received with message: No fill: adverts are set to fail"),
            4u);
  for (const char* line : {"interstitial asked again in 1 s", "interstitial asked again in 2 s",
                           "interstitial asked again in 4 s", "interstitial asked again in 8 s"})
    EXPECT_EQ(log::count(line), 1u) << line;
  // 16 and 32 s, then never more than a minute.
  step_game_real_seconds(h, 60);
  EXPECT_EQ(log::count("interstitial asked again in 32 s"), 1u);
  EXPECT_EQ(log::count("interstitial asked again in 60 s"), 1u);
  EXPECT_EQ(GoogleAdManager::instance->next_retry(), GoogleAdManager::kLongestRetry);
  EXPECT_NEAR(h.game().time().real_now() - started, 70, 0.1);

  // A load that succeeds puts the pause back at the start.
  builtin_sdk().set_mode(BuiltInAdMode::Serve);
  // The pending request is due at about 126.5 s and stepping ends at about 131 s, which leaves it
  // time to load.
  step_game_real_seconds(h, 61);
  EXPECT_EQ(log::count("HandleInterstitialLoaded event received"), 1u);
  EXPECT_EQ(GoogleAdManager::instance->next_retry(), GoogleAdManager::kFirstRetry);
}

TEST(GoogleAdManager, ARewardedAdvertThatFailsIsAskedAgainUpToFiveTimes) {
  AdvertWorld world("US", {"ads.sdk=fail", "ads.use_reward=true", "ads.use_banner=false"});
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_sdk_started(h));
  step_game_real_seconds(h, 6);
  // The first request and five repeats make six, while currentTryingCount counts only the repeats.
  // At 0.5 s a failure, the loads take 3 s of the 6 stepped.
  EXPECT_EQ(requests_of("rewarded").size(), 6u);
  EXPECT_EQ(log::count("HandleRewardedAdFailedToLoad event received with message: No fill: adverts are set to fail"),
            6u);
  EXPECT_EQ(GoogleAdManager::instance->currentTryingCount, 5);
}

TEST(GoogleAdManager, ARewardedAdvertShowsAndRewardsOnClose) {
  AdvertWorld world("US", {"ads.use_reward=true"});
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_logged(h, "HandleRewardedAdLoaded event received"));
  GoogleAdManager::ShowRewardedAd();
  h.step();
  ASSERT_NE(h.find("Advert Rewarded"), nullptr);
  EXPECT_EQ(log::count("HandleRewardedAdOpening event received"), 1u);
  // The close button appears only after the advert has been up for a while in real time.
  step_game_real_seconds(h, 1.1);
  ASSERT_TRUE(h.click("Advert Close"));
  // The reward is logged once the advert is closed, as the test's click on the close button is
  // what ends it.
  EXPECT_EQ(log::count("HandleRewardedAdRewarded event received for 1 reward"), 1u);
  EXPECT_EQ(log::count("HandleRewardedAdClosed event received"), 1u);
  // Used once: the next show asks for a new one instead.
  GoogleAdManager::ShowRewardedAd();
  EXPECT_EQ(requests_of("rewarded").size(), 2u);
}

TEST(GoogleAdManager, TheBannerHidesShowsAndMoves) {
  AdvertWorld world("US");
  Harness h(world.def);
  h.start_at("Main");
  ASSERT_TRUE(until_logged(h, "HandleAdLoaded event received"));
  ASSERT_NE(h.find("Advert Banner"), nullptr);
  GoogleAdManager::HideSmallBanner();
  h.step();
  EXPECT_EQ(h.find("Advert Banner"), nullptr);
  GoogleAdManager::ShowSmallBanner();
  h.step();
  EXPECT_NE(h.find("Advert Banner"), nullptr);
  GoogleAdManager::instance->RepositionBanner(AdPosition::Top);
  h.step();
  // Moving the banner replaces it: the old one goes, a second request carries the new position,
  // and nothing is on screen until that one loads.
  EXPECT_EQ(h.find("Advert Banner"), nullptr);
  ASSERT_EQ(requests_of("banner").size(), 2u);
  EXPECT_EQ(requests_of("banner")[1].position, AdPosition::Top);
  step_game_real_seconds(h, 0.6);
  auto* strip = h.find("Advert Banner Strip");
  ASSERT_NE(strip, nullptr);
  // Canvas y grows upwards, so a strip at the top starts above half the height.
  EXPECT_GT(strip->get<RectTransform>()->canvas_rect().y, Canvas::size().y / 2);
}
