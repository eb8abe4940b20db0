#pragma once
// The advertising SDK as the game sees it: an application id, then banner, interstitial and
// rewarded adverts that load a request and report back through their events, always on the
// main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* ad_position_name(AdPosition p);

// In device-independent points; a smart banner spans the screen's width.
struct AdSize {
  int width = 320;
  int height = 50;
  bool smart = false;
};

struct AdRequest {
  bool child_directed = false;
  std::map<std::string, std::string> extras;
};

// What every kind of advert reports. An event without a listener is skipped.
struct AdEvents {
  std::function<void()> loaded;
  std::function<void(const std::string& message)> failed_to_load;
  std::function<void()> opening;
  std::function<void()> closed;
  std::function<void()> leaving_application;
};

class Advert {
 public:
  virtual ~Advert() = default;
  AdEvents events;
  virtual void load(const AdRequest& request) = 0;
  virtual bool is_loaded() const = 0;
  virtual void show() = 0;
  // Takes it off the screen and stops its events; the object may then only be dropped.
  virtual void destroy() = 0;
};

class BannerAd : public Advert {
 public:
  virtual void hide() = 0;
};

class InterstitialAd : public Advert {};

class RewardedAd : public Advert {
 public:
  std::function<void(const std::string& message)> failed_to_show;
  std::function<void(double amount, const std::string& type)> earned_reward;
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;
  // On iOS the application pauses while an advert has put it in the background.
  virtual void set_ios_app_pause_on_background(bool on) = 0;
  virtual void initialize(const std::string& app_id) = 0;
  virtual std::unique_ptr<BannerAd> create_banner(const std::string& unit_id, AdSize size, AdPosition position) = 0;
  virtual std::unique_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) = 0;
  virtual std::unique_ptr<RewardedAd> create_rewarded(const std::string& unit_id) = 0;
};

}  // namespace engine
