/*
 * Runs the adverts of a launch through one live component, which the static calls reach by
 * `instance`. awake claims that place and reads the config; start then runs a routine that checks
 * the connection, looks up the region if no consent answer is stored, and opens the consent window
 * where needed. These paths meet in InitAdmob, which picks the unit ids for the platform and sends
 * the first requests. gdprState must hold the player's answer before a request is built, because
 * CreateRequest copies it in. Showing an interstitial also asks for its successor.
 */
#include "ads/ad_manager.h"

#include <algorithm>

#include "ads/ad_settings.h"
#include "ads/gdpr_manager.h"
#include "ads/inet_check.h"
#include "ads/region_check.h"

using namespace engine;
using iBrelServices::CheckInetConnection;
using iBrelServices::GDPRCountryChecker;
using iBrelServices::GDPRManager;

GoogleAdManager* GoogleAdManager::instance = nullptr;
std::function<void()> GoogleAdManager::RewardedVideoSuccessful;

namespace {
const char* TrueFalse(bool b) { return b ? "True" : "False"; }

int stored_int(const char* key, int absent) {
  Settings& s = Game::get().settings();
  return s.has_key(key) ? s.get_int(key, absent) : absent;
}
}  // namespace

AdSize BannerSizeFor(BannerAdType type) {
  switch (type) {
    case BannerAdType::Universal_SmartBanner:
      return {0, 0, true};
    case BannerAdType::Universal_Banner_320x50:
      return {320, 50};
    case BannerAdType::Tablets_IAB_MRect_300x250:
      return {300, 250};
    case BannerAdType::Tablets_IAB_Banner_468x60:
      return {468, 60};
    case BannerAdType::Tablets_IAB_LeaderBoard_728x90:
      return {728, 90};
    // The skyscraper has always asked for the standard banner.
    case BannerAdType::Tablets_IAB_SkyScraper_160x600:
      return {320, 50};
  }
  // ReadSceneValues casts a configured integer to the enum, so a value such as 9 matches no case
  // and ends here.
  return {320, 50};
}

GoogleAdManager::GoogleAdManager() = default;

GoogleAdManager::~GoogleAdManager() {
  // The adverts go before the SDK that serves them.
  bannerView.reset();
  interstitial.reset();
  rewardedAd.reset();
  // A duplicate on its way out must not clear the pointer to the manager that stays.
  if (instance == this) instance = nullptr;
}

// The first manager wins: a later one marks itself, asks to be destroyed and leaves before it
// reads the config or makes an SDK. An instance already marked destroyed does not count, so its
// successor can take over.
void GoogleAdManager::awake() {
  if (instance && instance != this && !instance->destroyed()) {
    // start looks at this mark, so a duplicate does not launch the start-up routine.
    duplicate_ = true;
    Game::get().destroy(object());
    log::warning("You have duplicate Google Managers AD in your scene!");
    if (isChildrenGame) isUnderAgeConsent = false;
    return;
  }
  instance = this;
  object().dont_destroy_on_load();
  // Has to come before the age rule below, which works on the two flags read here.
  ReadSceneValues();
  // Both age settings on: only the child-directed mark goes with the requests.
  if (isChildrenGame) isUnderAgeConsent = false;
  _isAdvertsDisabled = stored_int("AdmobDisabled", 0);
  // An SDK put in earlier through set_sdk is kept.
  if (!sdk_) sdk_ = make_ad_sdk(Game::get(), Game::get().config());
  // The consent window opens as a child of this object, so it outlives scene loads with it.
  if (!object().get<GDPRManager>()) object().add<GDPRManager>();
}

// Each field's current value is its own fallback, so a missing key keeps the header's default:
// without ads.count_step, countStep stays 3.
void GoogleAdManager::ReadSceneValues() {
  const Config& c = Game::get().config();
  auto text = [&](const char* key, std::string& field) { field = c.text(key, field); };
  InterTimeDeleayMin = static_cast<float>(c.number("ads.inter_delay_min", InterTimeDeleayMin));
  InterTimeDeleayMax = static_cast<float>(c.number("ads.inter_delay_max", InterTimeDeleayMax));
  countStep = c.integer("ads.count_step", countStep);
  isChildrenGame = c.flag("ads.children_game", isChildrenGame);
  isUnderAgeConsent = c.flag("ads.under_age_consent", isUnderAgeConsent);
  text("ads.android.app_id", appIdAndroid);
  text("ads.android.banner_id", bannerIdAndroid);
  text("ads.android.interstitial_id", interstitialIdAndroid);
  text("ads.android.reward_id", rewardIdAndroid);
  text("ads.android.test_reward_id", testRewardIdAndroid);
  text("ads.ios.app_id", appIdIOS);
  text("ads.ios.banner_id", bannerIdIOS);
  text("ads.ios.interstitial_id", interstitialIdIOS);
  text("ads.ios.reward_id", rewardIdIOS);
  text("ads.ios.test_reward_id", testRewardIdIOS);
  BanerUse = c.flag("ads.use_banner", BanerUse);
  UseReward = c.flag("ads.use_reward", UseReward);
  // ad_position_from turns an empty name into bottom, so a missing key must not reach it or the
  // field's own value would be lost.
  if (c.has("ads.banner_position")) BanerPosition = ad_position_from(c.text("ads.banner_position"));
  BannerAdType = static_cast<::BannerAdType>(c.integer("ads.banner_type", static_cast<int>(BannerAdType)));
  text("ads.test_country", testCountryCode);
  testReward = c.flag("ads.test_reward", testReward);
}

void GoogleAdManager::start() {
  if (duplicate_) return;
  start_routine(InitGoogleAdmob(), "InitGoogleAdmob");
}

bool GoogleAdManager::IsAdvertsDisabled() { return instance && instance->_isAdvertsDisabled == 1; }

// Field and setting change together, since InitAdmob reloads the field from the setting.
void GoogleAdManager::SetAdvertsDisabled(bool disabled) {
  if (!instance) return;
  instance->_isAdvertsDisabled = disabled ? 1 : 0;
  Game::get().settings().set_int("AdmobDisabled", instance->_isAdvertsDisabled);
}

// Ends early in two cases: without a connection nothing is requested, and without a stored consent
// answer the region's result carries on through GDPRRequestRequestHandler. Only a stored answer
// leads straight to InitAdmob.
Routine GoogleAdManager::InitGoogleAdmob() {
  const Config& c = Game::get().config();
  // Asked through the web layer: frames go on while the page is awaited.
  inetCheck_ = std::make_unique<CheckInetConnection>(c.text(ad_keys::kCheckPage), c.text(ad_keys::kCheckMarker));
  inetCheck_->HaveInetConnection();
  while (!inetCheck_->done()) co_await next_frame();
  log::info(std::string("InetConection ") + TrueFalse(inetCheck_->result()));
  // The first result is only logged; this second check decides. The call resets done(), so the
  // loop below waits again instead of seeing the old answer.
  inetCheck_->HaveInetConnection();
  while (!inetCheck_->done()) co_await next_frame();
  bool connected = inetCheck_->result();
  inetCheck_.reset();
  if (!connected) co_return;

  // With nothing stored this is 1 == 1, so gdprState is true until a no has been saved.
  gdprState = stored_int(GDPR_SDK, 1) == 1;
  if (stored_int(GDPR_WINDOW_STATE, 0) == 0) {
    regionCheck_ = std::make_unique<GDPRCountryChecker>(c.text(ad_keys::kRegionService));
    co_await regionCheck_->CreateRequescForCountry(
        [](bool inside) {
          // The result arrives later, so the manager is looked up again rather than captured.
          if (instance) instance->GDPRRequestRequestHandler(inside);
        },
        testCountryCode);
    co_return;
  }
  InitAdmob();
}

// Outside the region nothing is stored, so the lookup runs again at the next launch. Inside it the
// requests wait until the window is closed, by which time a yes or no has already reached
// gdprState through SetGDORState.
void GoogleAdManager::GDPRRequestRequestHandler(bool stateRequest) {
  log::warning(std::string("REQUEST COUNTRY ") + TrueFalse(stateRequest));
  if (!stateRequest) {
    InitAdmob();
    return;
  }
  GDPRManager::ShowGDPRWindow([] {
    if (instance) instance->InitAdmob();
  });
}

// Runs at start-up and again from ResetGoogleAds, so it reloads the disabled flag and stores 0 if
// there is none. With adverts disabled it returns before the SDK is initialised or anything is
// requested.
void GoogleAdManager::InitAdmob() {
  Settings& s = Game::get().settings();
  if (s.has_key("AdmobDisabled")) {
    _isAdvertsDisabled = s.get_int("AdmobDisabled", 0);
  } else {
    _isAdvertsDisabled = 0;
    s.set_int("AdmobDisabled", 0);
  }
  if (IsAdvertsDisabled()) return;
  std::string platform = Game::get().device().platform();
  // Any other platform leaves the ids as they were, and the requests go out with those.
  if (platform == "Android") {
    BanneradUnitId = bannerIdAndroid;
    InteradUnitId = interstitialIdAndroid;
    RewardadUnitId = testReward ? testRewardIdAndroid : rewardIdAndroid;
    appId = appIdAndroid;
  } else if (platform == "IPhonePlayer") {
    BanneradUnitId = bannerIdIOS;
    InteradUnitId = interstitialIdIOS;
    RewardadUnitId = testReward ? testRewardIdIOS : rewardIdIOS;
    appId = appIdIOS;
  }
  sdk_->set_ios_app_pause_on_background(true);
  sdk_->initialize(appId);
  if (BanerUse) RequestBanner();
  RequestInterstitial();
  if (UseReward) RequestRewardBasedVideo();
}

// The two age marks exclude each other, while a refused consent adds to either: a children's game
// with a stored no sends both child_directed and npa = 1.
AdRequest GoogleAdManager::CreateRequest() {
  AdRequest r;
  if (isChildrenGame)
    r.child_directed = true;
  else if (isUnderAgeConsent)
    r.extras.emplace("tag_for_under_age_of_consent", "true");
  if (!gdprState) {
    log::warning("GDPR ACTIVE NON PERSONAL AD");
    r.extras.emplace("npa", "1");
  }
  return r;
}

// The assignment only drops a banner held before and does not call destroy() on it, so
// ResetGoogleAds and RepositionBanner call DestroyBanner first.
void GoogleAdManager::RequestBanner() {
  bannerView = sdk_->create_banner(BanneradUnitId, BannerSizeFor(BannerAdType), BanerPosition);
  bannerView->load(CreateRequest());
  AdEvents& e = bannerView->events;
  e.loaded = [] { log::info("HandleAdLoaded event received"); };
  e.failed_to_load = [](const std::string& m) {
    log::info("HandleFailedToReceiveAd event received with message: " + m);
  };
  e.opening = [] { log::info("HandleAdOpened event received"); };
  e.closed = [] { log::info("HandleAdClosed event received"); };
  e.leaving_application = [] { log::info("HandleAdLeftApplication event received"); };
}

// Called for the first advert, after each show and by the retry timer; it replaces whatever is
// held.
void GoogleAdManager::RequestInterstitial() {
  // A retry waiting from an earlier failure is not needed once a new request is out.
  cancel_invoke("RequestInterstitial");
  DestroyInterstitial();
  interstitial = sdk_->create_interstitial(InteradUnitId);
  interstitial->load(CreateRequest());
  AdEvents& e = interstitial->events;
  e.closed = [] { log::info("HandleInterstitialClosed event received"); };
  e.failed_to_load = [this](const std::string& m) {
    log::info("HandleInterstitialFailedToLoad event received with message: " + m);
    // Offline or with an SDK that fails at once, asking again at once never ends: wait longer
    // after each failure. Real time, so a paused game does not hold it up.
    float wait = retry_;
    // The wait is taken before the doubling, so failures in a row wait 1, 2, 4, 8, 16 and 32 s,
    // then 60 s, as min(64, 60) caps it.
    retry_ = std::min(retry_ * 2, kLongestRetry);
    log::info("interstitial asked again in " + std::to_string(static_cast<int>(wait)) + " s");
    // The name must match the one given to cancel_invoke above, or a waiting retry would outlive a
    // newer request and replace its advert.
    invoke(&GoogleAdManager::RequestInterstitial, wait, "RequestInterstitial", Clock::Real);
  };
  e.leaving_application = [] { log::info("HandleInterstitialLeftApplication event received"); };
  e.loaded = [this] {
    // Back to 1 s, so the next failure does not inherit the long wait of an earlier run of
    // failures.
    retry_ = kFirstRetry;
    log::info("HandleInterstitialLoaded event received");
  };
  e.opening = [] { log::info("HandleInterstitialOpened event received"); };
}

void GoogleAdManager::RequestRewardBasedVideo() {
  rewardedAd = sdk_->create_rewarded(RewardadUnitId);
  // Each new rewarded advert gets the handlers once, so the reload rule applies to it.
  rewardBasedEventHandlersSet = false;
  AddRewarded();
  rewardedAd->load(CreateRequest());
}

void GoogleAdManager::AddRewarded() {
  if (rewardBasedEventHandlersSet || !rewardedAd) return;
  rewardBasedEventHandlersSet = true;
  RewardedAd& r = *rewardedAd;
  r.events.loaded = [this] {
    currentTryingCount = 0;
    log::info("HandleRewardedAdLoaded event received");
  };
  r.events.failed_to_load = [this](const std::string& m) {
    // With the limit at 5, counts 0 to 4 ask again: five failures in a row each lead to a new
    // request, and the sixth is only logged. A successful load sets the count back to 0.
    if (currentTryingCount < tryShowRewardAdCount) {
      // The handler's advert is replaced here: nothing of it is used after this.
      ++currentTryingCount;
      invoke("RequestRewardBasedVideo", 0, [this] { RequestRewardBasedVideo(); });
    }
    log::info("HandleRewardedAdFailedToLoad event received with message: " + m);
  };
  r.events.opening = [] { log::info("HandleRewardedAdOpening event received"); };
  r.failed_to_show = [](const std::string& m) {
    log::info("HandleRewardedAdFailedToShow event received with message: " + m);
  };
  r.earned_reward = [](double amount, const std::string& type) {
    log::info("HandleRewardedAdRewarded event received for " + std::to_string(static_cast<int>(amount)) + " " + type);
  };
  r.events.closed = [] { log::info("HandleRewardedAdClosed event received"); };
}

void GoogleAdManager::DestroyBanner() {
  if (!bannerView) return;
  bannerView->destroy();
  bannerView.reset();
}

void GoogleAdManager::DestroyInterstitial() {
  if (!interstitial) return;
  interstitial->destroy();
  interstitial.reset();
}

// With countStep at 3, the first two calls stop at 1 < 3 and 2 < 3; the third resets the count and
// goes on to show. Steps are not counted while adverts are disabled, and a full count is used up
// even if no interstitial is held.
void GoogleAdManager::ShowInterStitialByStep() {
  if (!instance) {
    log::warning("advert step without an advert manager");
    return;
  }
  if (IsAdvertsDisabled()) return;
  GoogleAdManager& m = *instance;
  ++m.currentStep;
  if (m.currentStep < m.countStep) return;
  m.currentStep = 0;
  log::info("SHOW INTER");
  // No interstitial is held until adverts are requested: nothing to show or renew.
  if (!m.has_interstitial()) return;
  // Shown without asking whether it loaded; the SDK shows nothing for one that has not.
  m.interstitial->show();
  // Must follow show(), because the request destroys the advert held here and puts a new one in
  // its place.
  m.RequestInterstitial();
}

// Paced by time since the last attempt. The first passes at 60, the starting pause; if an attempt
// at 75 draws a pause of 40, the next one passes from 115 on.
void GoogleAdManager::ShowInterstitial() {
  if (!instance || IsAdvertsDisabled()) return;
  GoogleAdManager& m = *instance;
  float now = static_cast<float>(Game::get().time().now());
  if (now - m.last_inter_time < m.banner_time) return;
  // Time and pause restart before the readiness check, so an attempt that finds no loaded advert
  // uses up its turn too.
  m.last_inter_time = now;
  m.banner_time = random::range(m.InterTimeDeleayMin, m.InterTimeDeleayMax);
  if (!m.interstitial || !m.interstitial->is_loaded()) {
    log::info("Interstitial is not ready yet");
    return;
  }
  log::info("Show Inter");
  m.interstitial->show();
  m.RequestInterstitial();
}

void GoogleAdManager::ShowSmallBanner() {
  if (!instance || IsAdvertsDisabled() || !instance->BanerUse || !instance->bannerView) return;
  instance->bannerView->show();
}

// Unlike ShowSmallBanner this does not ask whether adverts are disabled, so a visible banner can
// still be hidden.
void GoogleAdManager::HideSmallBanner() {
  if (!instance || !instance->BanerUse || !instance->bannerView) return;
  instance->bannerView->hide();
}

// Without a loaded advert this call shows nothing and only starts a new request; a later call can
// show the result.
void GoogleAdManager::ShowRewardedAd() {
  if (!instance || !instance->UseReward) return;
  GoogleAdManager& m = *instance;
  if (m.rewardedAd && m.rewardedAd->is_loaded())
    m.rewardedAd->show();
  else
    m.RequestRewardBasedVideo();
}

// The position is stored first, so a banner requested later opens there even if none is held now.
void GoogleAdManager::RepositionBanner(AdPosition position) {
  BanerPosition = position;
  // Without a banner (adverts off, or never started) there is nothing to move.
  if (!bannerView) return;
  DestroyBanner();
  RequestBanner();
}

// Used after a consent answer so that the new requests carry it. The rewarded advert is not
// destroyed here; InitAdmob replaces it when UseReward is on and adverts are not disabled.
void GoogleAdManager::ResetGoogleAds() {
  if (!instance) return;
  if (instance->BanerUse) instance->DestroyBanner();
  instance->DestroyInterstitial();
  instance->InitAdmob();
}

void GoogleAdManager::DisableAdmob() {
  if (!instance) return;
  SetAdvertsDisabled(true);
  if (instance->BanerUse) instance->DestroyBanner();
  instance->DestroyInterstitial();
}

// Keeps the answer for this launch and for later ones. GDPR_WINDOW_STATE = 1 makes InitGoogleAdmob
// skip the region lookup; a window closed without an answer does not get here, so the question
// returns at the next launch.
void GoogleAdManager::SetGDORState(bool result) {
  if (instance) instance->gdprState = result;
  Settings& s = Game::get().settings();
  s.set_int(GDPR_WINDOW_STATE, 1);
  s.set_int(GDPR_SDK, result ? 1 : 0);
}
