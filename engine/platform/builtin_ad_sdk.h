#pragma once
// The built-in advertising SDK, the default on the desktop: it serves house adverts after a
// short load delay, a banner strip or a full-screen overlay, records every request, and can be
// told to fail every load or to serve nothing at all.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/ad_sdk.h"

namespace engine {

class Game;
class SceneObject;

struct HouseAdvert {
  std::string title;
  std::string line;
  std::string url;  // opened when the player touches the advert
};

enum class BuiltInAdMode {
  Serve,
  Fail,  // every load fails
  Off,   // nothing ever loads and nothing is shown
};

struct BuiltInAdDef {
  BuiltInAdMode mode = BuiltInAdMode::Serve;
  // Real seconds: a paused game clock does not hold up an advert.
  float load_delay = 0.5f;
  float close_after = 1.0f;  // until a full-screen advert's close control appears
  std::vector<HouseAdvert> adverts;
  std::string panel_sprite = "sprites/rounded_rect.png";
  Color backdrop{0.04f, 0.07f, 0.18f, 0.97f};
  Color panel{0.10f, 0.15f, 0.32f, 1};
  Color accent{0, 0.91f, 1, 1};
  Color mark{1, 0.84f, 0.2f, 1};
};

// One request as the SDK received it.
struct AdRequestRecord {
  std::string kind;  // banner, interstitial, rewarded
  std::string unit_id;
  AdRequest request;
  AdSize size;  // banners only
  AdPosition position = AdPosition::Bottom;
};

class BuiltInAdSdk : public AdSdk {
 public:
  // UI units per device point: a phone 360 points wide spans the 800-unit canvas.
  static constexpr float kUnitsPerPoint = 800.0f / 360.0f;

  BuiltInAdSdk(Game& game, BuiltInAdDef def);
  ~BuiltInAdSdk() override;

  void set_ios_app_pause_on_background(bool on) override { ios_pause_ = on; }
  void initialize(const std::string& app_id) override;
  std::unique_ptr<BannerAd> create_banner(const std::string& unit_id, AdSize size, AdPosition position) override;
  std::unique_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) override;
  std::unique_ptr<RewardedAd> create_rewarded(const std::string& unit_id) override;

  const std::vector<AdRequestRecord>& requests() const { return requests_; }
  bool initialized() const { return initialized_; }
  const std::string& app_id() const { return app_id_; }
  bool ios_pause() const { return ios_pause_; }
  // A full-screen advert is up: the game clock is paused and input goes to it.
  bool full_screen_showing() const;
  const BuiltInAdDef& def() const { return def_; }
  // Takes effect from the next load on.
  void set_mode(BuiltInAdMode mode) { def_.mode = mode; }

  struct Ad;
  struct Screen;

 private:
  friend struct Ad;
  template <class Base>
  friend class HouseAd;
  friend class HouseBanner;

  void add(Ad* ad);
  void remove(Ad* ad);
  void load(Ad& ad, const AdRequest& request);
  void show(Ad& ad);
  void hide(Ad& ad);
  void take_down(Ad& ad);
  void close_screen();
  void tick();
  void screen_input();
  bool banner_input(Ad& ad);
  void build_banner(Ad& ad);
  void build_screen(Ad& ad);
  const HouseAdvert& next_advert();

  Game& game_;
  BuiltInAdDef def_;
  std::vector<AdRequestRecord> requests_;
  std::vector<Ad*> ads_;
  // The full-screen advert on show; it stays until closed even when its advert object is dropped.
  std::unique_ptr<Screen> screen_;
  std::shared_ptr<BuiltInAdSdk*> alive_;
  std::string app_id_;
  bool initialized_ = false;
  bool ios_pause_ = false;
  std::size_t next_advert_ = 0;
  std::uint64_t ids_ = 0;
};

}  // namespace engine
