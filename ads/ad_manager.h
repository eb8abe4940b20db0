#pragma once
// GoogleAdManager: the one advert manager of a launch: its start-up (connectivity, region,
// consent), the requests to the advertising SDK, the step-paced and time-paced interstitials,
// the banner and the rewarded advert.
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/platform/ad_sdk.h"

namespace iBrelServices {
class CheckInetConnection;
class GDPRCountryChecker;
}  // namespace iBrelServices

enum class BannerAdType {
  Universal_SmartBanner = 0,
  Universal_Banner_320x50 = 1,
  Tablets_IAB_MRect_300x250 = 2,
  Tablets_IAB_Banner_468x60 = 3,
  Tablets_IAB_LeaderBoard_728x90 = 4,
  Tablets_IAB_SkyScraper_160x600 = 5,
};

// The size asked of the SDK; the skyscraper and unknown values get the standard banner.
engine::AdSize BannerSizeFor(BannerAdType type);

class GoogleAdManager : public engine::Component {
 public:
  static GoogleAdManager* instance;

  // Scene values: assets/config/game.conf, keys "ads.*".
  float InterTimeDeleayMin = 0;
  float InterTimeDeleayMax = 0;
  // Step calls per step-paced interstitial.
  int countStep = 3;
  int currentStep = 0;
  bool isChildrenGame = false;
  bool isUnderAgeConsent = false;
  std::string appIdAndroid, bannerIdAndroid, interstitialIdAndroid, rewardIdAndroid;
  std::string appIdIOS, bannerIdIOS, interstitialIdIOS, rewardIdIOS;
  bool BanerUse = true;
  bool UseReward = false;
  engine::AdPosition BanerPosition = engine::AdPosition::Bottom;
  ::BannerAdType BannerAdType = ::BannerAdType::Universal_SmartBanner;
  std::string testRewardIdIOS, testRewardIdAndroid;
  std::string testCountryCode = "UA";
  bool testReward = false;

  std::string appId, BanneradUnitId, InteradUnitId, RewardadUnitId;
  int _isAdvertsDisabled = 0;
  bool rewardBasedEventHandlersSet = false;
  bool gdprState = true;
  float last_inter_time = 0;
  // The pause after last_inter_time before the next time-paced interstitial.
  float banner_time = 60;
  int tryShowRewardAdCount = 5;
  int currentTryingCount = 0;
  static constexpr const char* GDPR_WINDOW_STATE = "gdpr";
  static constexpr const char* GDPR_SDK = "gdpr_sdk";

  std::unique_ptr<engine::BannerAd> bannerView;
  std::unique_ptr<engine::InterstitialAd> interstitial;
  std::unique_ptr<engine::RewardedAd> rewardedAd;
  static std::function<void()> RewardedVideoSuccessful;

  // Pause before an interstitial that failed to load is asked again: 1, 2, 4 ... 60 s.
  static constexpr float kFirstRetry = 1;
  static constexpr float kLongestRetry = 60;

  GoogleAdManager();
  ~GoogleAdManager() override;
  void awake() override;
  void start() override;

  static bool IsAdvertsDisabled();
  // Counts one step; shows the interstitial on every countStep-th. Never waits.
  static void ShowInterStitialByStep();
  static void ShowInterstitial();
  static void ShowSmallBanner();
  static void HideSmallBanner();
  static void ShowRewardedAd();
  static void SetGDORState(bool result);
  static void ResetGoogleAds();
  static void DisableAdmob();
  void RepositionBanner(engine::AdPosition position);

  // The start-up routine: connectivity, then region and consent for a player never asked.
  engine::Routine InitGoogleAdmob();
  void GDPRRequestRequestHandler(bool stateRequest);
  void InitAdmob();

  bool has_interstitial() const { return interstitial != nullptr; }
  engine::AdSdk& sdk() { return *sdk_; }
  // Tests put their own SDK in before the start-up runs.
  void set_sdk(std::unique_ptr<engine::AdSdk> sdk) { sdk_ = std::move(sdk); }
  // The pause the next failed interstitial load waits.
  float next_retry() const { return retry_; }

 private:
  static void SetAdvertsDisabled(bool disabled);
  void ReadSceneValues();
  engine::AdRequest CreateRequest();
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardBasedVideo();
  void AddRewarded();
  void DestroyBanner();
  void DestroyInterstitial();

  bool duplicate_ = false;
  float retry_ = kFirstRetry;
  std::unique_ptr<engine::AdSdk> sdk_;
  std::unique_ptr<iBrelServices::CheckInetConnection> inetCheck_;
  std::unique_ptr<iBrelServices::GDPRCountryChecker> regionCheck_;
};
