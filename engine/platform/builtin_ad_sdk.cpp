/*
 * Serves house adverts as overlays built from scene objects. HouseAd and HouseBanner are thin
 * handles, each around an Ad record, and forward calls to BuiltInAdSdk, which lists the records by
 * raw pointer. load starts a countdown and tick, run once per frame before the updates, ends it: a
 * visible banner is then drawn, while a full-screen advert waits for show. The one full-screen
 * advert on display lives in a Screen apart from its Ad, so it can outlast the handle; while it is
 * up the clock is paused and screen_input takes the input.
 */
#include "engine/platform/builtin_ad_sdk.h"

#include <algorithm>
#include <utility>

#include "engine/core/game.h"
#include "engine/core/log.h"
#include "engine/platform/assets.h"
#include "engine/platform/device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

const char* ad_position_name(AdPosition p) {
  switch (p) {
    case AdPosition::Top:
      return "top";
    case AdPosition::Bottom:
      return "bottom";
    case AdPosition::TopLeft:
      return "top-left";
    case AdPosition::TopRight:
      return "top-right";
    case AdPosition::BottomLeft:
      return "bottom-left";
    case AdPosition::BottomRight:
      return "bottom-right";
    case AdPosition::Center:
      return "center";
  }
  return "?";
}

namespace {

enum class Kind { Banner, Interstitial, Rewarded };

const char* kind_name(Kind k) {
  return k == Kind::Banner ? "banner" : k == Kind::Interstitial ? "interstitial" : "rewarded";
}

// Tells its advert when the overlay goes with the game, so the advert never reaches a freed object.
class OverlayLink : public Component {
 public:
  // Address of the overlay pointer in the owning Ad or Screen; null once the link has been cut.
  SceneObject** holder = nullptr;
  void on_destroy() override {
    if (holder) *holder = nullptr;
  }
};

// Empties the holder and cuts the link before destroying the object. Otherwise on_destroy could
// write through the holder's address after its owner is gone: close_screen frees the Screen as
// soon as it returns. A null holder is fine and does nothing.
void drop_overlay(Game& game, SceneObject*& holder) {
  SceneObject* o = std::exchange(holder, nullptr);
  if (!o) return;
  if (auto* link = o->get<OverlayLink>()) link->holder = nullptr;
  if (!o->destroyed()) game.destroy(*o);
}

SceneObject& ui(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size) {
  SceneObject& o = Game::get().create_object(std::move(name), &parent);
  o.add<RectTransform>().place(anchor, pos, size);
  return o;
}

Image& panel(SceneObject& parent, std::string name, const std::string& sprite, Vec2 anchor, Vec2 pos, Vec2 size,
             Color color) {
  Image& img = ui(parent, std::move(name), anchor, pos, size).add<Image>();
  if (!sprite.empty()) img.sprite = assets::sprite(sprite);
  img.color = color;
  return img;
}

Text& label(SceneObject& parent, std::string name, std::string value, Vec2 anchor, Vec2 pos, Vec2 size, float font,
            Color color, bool bold = false) {
  Text& t = ui(parent, std::move(name), anchor, pos, size).add<Text>();
  t.text = std::move(value);
  t.font_size = font;
  t.color = color;
  t.bold = bold;
  t.raycast_target = false;
  return t;
}

// Each part starts with a space so the result can be added straight to a trace line: a
// child-directed request with extra a set to 1 gives " child-directed a=1". A plain request gives
// an empty string.
std::string describe(const AdRequest& r) {
  std::string s = r.child_directed ? " child-directed" : "";
  for (const auto& [k, v] : r.extras) s += " " + k + "=" + v;
  return s;
}

}  // namespace

// Lives inside its HouseAd, so its address, which ads_ and Screen::owner hold, is good for as long
// as the handle exists. events points at the handle's own listeners.
struct BuiltInAdSdk::Ad {
  BuiltInAdSdk* sdk = nullptr;
  Kind kind = Kind::Banner;
  // Tells records apart even when a new one reuses the address of one that was freed; tick relies
  // on this.
  std::uint64_t id = 0;
  std::string unit_id;
  AdSize size;
  AdPosition position = AdPosition::Bottom;
  AdEvents* events = nullptr;
  RewardedAd* rewarded = nullptr;

  double load_left = -1;  // real seconds until the pending load ends; negative: none pending
  bool loaded = false;
  bool visible = true;  // banners show once loaded unless hidden
  bool destroyed = false;
  // Points into def_.adverts, which must not be resized after the constructor or this would
  // dangle.
  const HouseAdvert* advert = nullptr;

  // The banner strip on screen.
  SceneObject* overlay = nullptr;
  // The current press began on the strip, so its release counts as a touch if it also ends there.
  bool pressed_inside = false;
};

// Holds its own kind and advert because owner may go while the overlay is still up.
struct BuiltInAdSdk::Screen {
  Kind kind = Kind::Interstitial;
  Ad* owner = nullptr;  // none once its advert object has been dropped
  const HouseAdvert* advert = nullptr;
  SceneObject* overlay = nullptr;
  SceneObject* close_control = nullptr;
  SceneObject* body = nullptr;
  double shown_for = 0;
  bool pressed = false;
};

// One advert object of any kind; the SDK does the work.
template <class Base>
class HouseAd : public Base {
 public:
  HouseAd(BuiltInAdSdk& sdk, Kind kind, std::string unit_id) {
    ad_.sdk = &sdk;
    ad_.kind = kind;
    ad_.unit_id = std::move(unit_id);
    ad_.events = &this->events;
    // Only a RewardedAd handle has the reward listeners; for other kinds the pointer stays null
    // and is tested before use.
    if constexpr (std::is_same_v<Base, RewardedAd>) ad_.rewarded = this;
    sdk.add(&ad_);
  }
  // Within a destructor the call resolves to HouseAd's own destroy, and the destroyed flag makes
  // it do nothing after an explicit destroy.
  ~HouseAd() override { destroy(); }

  void load(const AdRequest& request) override {
    if (!ad_.destroyed) ad_.sdk->load(ad_, request);
  }
  bool is_loaded() const override { return ad_.loaded && !ad_.destroyed; }
  void show() override {
    if (!ad_.destroyed) ad_.sdk->show(ad_);
  }
  void destroy() override {
    if (ad_.destroyed) return;
    ad_.destroyed = true;
    ad_.sdk->remove(&ad_);
  }
  BuiltInAdSdk::Ad ad_;
};

class HouseBanner : public HouseAd<BannerAd> {
 public:
  using HouseAd::HouseAd;
  void hide() override {
    if (!ad_.destroyed) ad_.sdk->hide(ad_);
  }
};

BuiltInAdSdk::BuiltInAdSdk(Game& game, BuiltInAdDef def)
    : game_(game), def_(std::move(def)), alive_(std::make_shared<BuiltInAdSdk*>(this)) {
  // Keeps the list from being empty, since next_advert takes a remainder by its size.
  if (def_.adverts.empty()) def_.adverts.push_back({"Advert", "", ""});
  // Between reading input and the frame's updates: a full-screen advert takes the input first.
  game_.on_frame_input_filter([weak = std::weak_ptr<BuiltInAdSdk*>(alive_)] {
    if (auto self = weak.lock()) (*self)->tick();
  });
}

BuiltInAdSdk::~BuiltInAdSdk() {
  alive_.reset();
  // Walks a copy because remove erases from ads_.
  for (Ad* ad : std::vector<Ad*>(ads_)) remove(ad);
  if (screen_) {
    drop_overlay(game_, screen_->overlay);
    game_.time().set_paused(false);
  }
}

// Records the call and no more: load and show do not test initialized_.
void BuiltInAdSdk::initialize(const std::string& app_id) {
  app_id_ = app_id;
  initialized_ = true;
  const char* mode = def_.mode == BuiltInAdMode::Serve ? "serve" : def_.mode == BuiltInAdMode::Fail ? "fail" : "off";
  log::trace("ad init app=" + app_id + " mode=" + mode);
}

std::unique_ptr<BannerAd> BuiltInAdSdk::create_banner(const std::string& unit_id, AdSize size, AdPosition position) {
  auto b = std::make_unique<HouseBanner>(*this, Kind::Banner, unit_id);
  b->ad_.size = size;
  b->ad_.position = position;
  return b;
}

std::unique_ptr<InterstitialAd> BuiltInAdSdk::create_interstitial(const std::string& unit_id) {
  return std::make_unique<HouseAd<InterstitialAd>>(*this, Kind::Interstitial, unit_id);
}

std::unique_ptr<RewardedAd> BuiltInAdSdk::create_rewarded(const std::string& unit_id) {
  return std::make_unique<HouseAd<RewardedAd>>(*this, Kind::Rewarded, unit_id);
}

// Both are tested because the game may destroy the overlay first; the Screen then stays without
// one until the next tick clears it.
bool BuiltInAdSdk::full_screen_showing() const { return screen_ && screen_->overlay; }

void BuiltInAdSdk::add(Ad* ad) {
  // Counts up from 1 and does not reuse a number.
  ad->id = ++ids_;
  ads_.push_back(ad);
}

void BuiltInAdSdk::remove(Ad* ad) {
  take_down(*ad);
  // A full-screen advert already up stays until the player closes it, as on a phone.
  if (screen_ && screen_->owner == ad) screen_->owner = nullptr;
  ads_.erase(std::remove(ads_.begin(), ads_.end(), ad), ads_.end());
}

// Requests are recorded and traced in every mode. Off stops there, leaving load_left as it was, so
// no new countdown starts.
void BuiltInAdSdk::load(Ad& ad, const AdRequest& request) {
  requests_.push_back({kind_name(ad.kind), ad.unit_id, request, ad.size, ad.position});
  std::string line = std::string("ad request ") + kind_name(ad.kind) + " unit=" + ad.unit_id;
  if (ad.kind == Kind::Banner)
    line +=
        " size=" +
        (ad.size.smart ? std::string("smart") : std::to_string(ad.size.width) + "x" + std::to_string(ad.size.height)) +
        " position=" + ad_position_name(ad.position);
  log::trace(line + describe(request));
  if (def_.mode == BuiltInAdMode::Off) return;
  ad.loaded = false;
  ad.load_left = def_.load_delay;
}

// Takes the adverts in turn: with three of them, successive loads get 0, 1, 2 and then 0 again.
const HouseAdvert& BuiltInAdSdk::next_advert() {
  const HouseAdvert& a = def_.adverts[next_advert_ % def_.adverts.size()];
  ++next_advert_;
  return a;
}

void BuiltInAdSdk::show(Ad& ad) {
  if (ad.kind == Kind::Banner) {
    // A banner still loading is only marked here; tick builds it when the load ends.
    ad.visible = true;
    if (ad.loaded && !ad.overlay) build_banner(ad);
    return;
  }
  // A show before the load ended puts nothing on the screen: never a blank overlay.
  if (!ad.loaded) {
    log::info(std::string("ad show ") + kind_name(ad.kind) + ": not loaded, nothing shown");
    if (ad.rewarded && ad.rewarded->failed_to_show) ad.rewarded->failed_to_show("the advert has not loaded");
    return;
  }
  // Returns with loaded still set, so the same advert can be shown once the other has closed.
  if (full_screen_showing()) {
    log::info(std::string("ad show ") + kind_name(ad.kind) + ": another advert is on the screen");
    return;
  }
  // A full-screen advert is shown once; a new one must be loaded for the next show.
  ad.loaded = false;
  build_screen(ad);
  game_.time().set_paused(true);
  log::trace(std::string("ad show ") + kind_name(ad.kind) + " \"" + ad.advert->title + "\"");
  if (ad.events->opening) ad.events->opening();
}

// Destroys the strip but keeps loaded and advert, so a later show rebuilds the same banner without
// a new load.
void BuiltInAdSdk::hide(Ad& ad) {
  ad.visible = false;
  take_down(ad);
}

void BuiltInAdSdk::take_down(Ad& ad) { drop_overlay(game_, ad.overlay); }

void BuiltInAdSdk::close_screen() {
  if (!screen_) return;
  // Taken out of screen_ first, so listeners find no advert showing and may show the next one.
  std::unique_ptr<Screen> sc = std::move(screen_);
  log::trace(std::string("ad close ") + kind_name(sc->kind));
  drop_overlay(game_, sc->overlay);
  // Must come before the listeners: one that shows another advert pauses the clock again, and
  // resuming afterwards would undo that.
  game_.time().set_paused(false);
  Ad* owner = sc->owner;
  if (!owner) return;
  // The listeners may drop the advert: nothing of it is touched after them.
  RewardedAd* rewarded = owner->rewarded;
  AdEvents* ev = owner->events;
  // Copied because the reward listener may drop the advert, and its events with it.
  auto closed = ev->closed;
  if (rewarded && rewarded->earned_reward) rewarded->earned_reward(1, "reward");
  if (closed) closed();
}

// A full-screen advert gets the input before the banners do, then each advert's banner touch and
// load countdown are handled. Real time is used throughout, as the game clock may be paused.
void BuiltInAdSdk::tick() {
  double dt = game_.time().real_delta();
  if (screen_ && !screen_->overlay) {
    // The overlay went with the game's objects; nothing is left to close.
    screen_.reset();
    game_.time().set_paused(false);
  }
  if (screen_) screen_input();
  // Listeners may create or drop adverts: walk a copy and skip what has gone.
  std::vector<std::uint64_t> ids;
  // An advert created by a listener during the walk is not in this list and starts counting on the
  // next tick.
  for (Ad* a : ads_) ids.push_back(a->id);
  for (std::uint64_t id : ids) {
    auto it = std::find_if(ads_.begin(), ads_.end(), [id](Ad* a) { return a->id == id; });
    if (it == ads_.end()) continue;
    Ad& ad = **it;
    // True means touch listeners have run and the advert may be gone, so it is left alone until
    // the next tick.
    if (ad.overlay && banner_input(ad)) continue;
    if (ad.load_left < 0) continue;
    // With a delay of 0.5 and frames of 0.2 the value goes 0.3, 0.1, -0.1 and the load ends on the
    // third tick. It then stays negative, so the load ends once.
    ad.load_left -= dt;
    if (ad.load_left >= 0) continue;
    if (def_.mode == BuiltInAdMode::Fail) {
      if (ad.events->failed_to_load) ad.events->failed_to_load("No fill: adverts are set to fail");
      continue;
    }
    ad.loaded = true;
    ad.advert = &next_advert();
    if (ad.kind == Kind::Banner && ad.visible) build_banner(ad);
    // Comes last, when loaded and advert are set, so the listener can call show at once.
    if (ad.events->loaded) ad.events->loaded();
  }
}

void BuiltInAdSdk::screen_input() {
  Screen& sc = *screen_;
  Input& in = game_.input();
  sc.shown_for += game_.time().real_delta();
  // With close_after at 1 and frames of 0.25, the control appears on the fourth tick. Until then
  // the back key does not close the advert either.
  if (sc.close_control && !sc.close_control->active_self() && sc.shown_for >= def_.close_after)
    sc.close_control->set_active(true);
  Vec2 at = Canvas::screen_to_canvas(in.pointer_position());
  auto inside = [&](SceneObject* o) {
    auto* r = o ? o->get<RectTransform>() : nullptr;
    return r && o->active_in_hierarchy() && r->contains(at);
  };
  bool can_close = sc.close_control && sc.close_control->active_self();
  bool close = can_close && in.back_down();
  // A release counts only after a press seen while this screen was up, so letting go of the tap
  // that opened the advert touches nothing.
  if (in.pointer_down()) sc.pressed = true;
  if (in.pointer_up() && sc.pressed) {
    sc.pressed = false;
    // The close control is tested before the card, so it wins where the two overlap.
    if (can_close && inside(sc.close_control)) {
      close = true;
    } else if (inside(sc.body)) {
      log::trace(std::string("ad touched ") + kind_name(sc.kind));
      if (!sc.advert->url.empty()) game_.device().open_url(sc.advert->url);
      if (sc.owner && sc.owner->events->leaving_application) sc.owner->events->leaving_application();
    }
  }
  // As on a phone, nothing under a full-screen advert sees the touch or the back key.
  in.begin_frame();
  // Last, because closing frees the Screen that sc refers to.
  if (close) close_screen();
}

// Returns true only when a full touch has run the listeners. A press on the strip and the release
// that follows are both taken from the game, even if the pointer has left the strip by then, but
// in that case no touch is reported.
bool BuiltInAdSdk::banner_input(Ad& ad) {
  Input& in = game_.input();
  Vec2 at = Canvas::screen_to_canvas(in.pointer_position());
  // build_banner makes the strip the root's first child. The root is stretched over the canvas, so
  // its own rectangle would catch touches anywhere.
  SceneObject* strip = ad.overlay->child(0);
  auto* r = strip ? strip->get<RectTransform>() : nullptr;
  bool over = r && r->contains(at);
  if (in.pointer_down() && over) {
    ad.pressed_inside = true;
    in.begin_frame();
    return false;
  }
  if (!in.pointer_up() || !ad.pressed_inside) return false;
  ad.pressed_inside = false;
  in.begin_frame();
  if (!over) return false;
  log::trace("ad touched banner");
  AdEvents* ev = ad.events;
  auto leaving = ev->leaving_application;
  if (ev->opening) ev->opening();
  if (!ad.advert->url.empty()) game_.device().open_url(ad.advert->url);
  if (leaving) leaving();
  return true;
}

void BuiltInAdSdk::build_banner(Ad& ad) {
  // Points become canvas units at 800/360: a 320x50 banner is about 711 by 111 units. A smart one
  // takes the canvas width and is 50 points high.
  Vec2 size = ad.size.smart ? Vec2{Canvas::size().x, 50 * kUnitsPerPoint}
                            : Vec2{ad.size.width * kUnitsPerPoint, ad.size.height * kUnitsPerPoint};
  Vec2 anchor{0.5f, 0};
  switch (ad.position) {
    case AdPosition::Top:
      anchor = {0.5f, 1};
      break;
    case AdPosition::Bottom:
      anchor = {0.5f, 0};
      break;
    case AdPosition::TopLeft:
      anchor = {0, 1};
      break;
    case AdPosition::TopRight:
      anchor = {1, 1};
      break;
    case AdPosition::BottomLeft:
      anchor = {0, 0};
      break;
    case AdPosition::BottomRight:
      anchor = {1, 0};
      break;
    case AdPosition::Center:
      anchor = {0.5f, 0.5f};
      break;
  }
  SceneObject& root = game_.create_object("Advert Banner");
  root.dont_destroy_on_load();
  // Below the 1000 of a full-screen advert, which therefore covers banners.
  root.add<Canvas>().sort_order = 900;
  root.add<RectTransform>().stretch();
  root.add<OverlayLink>().holder = &ad.overlay;
  SceneObject& strip = ui(root, "Advert Banner Strip", anchor, {0, 0}, size);
  // With the pivot equal to the anchor the strip lies against the screen's edge from inside; with
  // a centred pivot half of it would hang outside.
  strip.get<RectTransform>()->pivot = anchor;
  Image& bg = strip.add<Image>();
  bg.sprite = assets::sprite(def_.panel_sprite);
  bg.color = def_.panel;
  float h = size.y;
  float w = size.x;
  label(strip, "Advert Banner Mark", "Advert", {0, 0.5f}, {h * 0.75f, 0}, {h * 1.3f, h * 0.5f}, h * 0.28f, def_.mark,
        true);
  // Measured from their centres, the mark spans 0.1h to 1.4h from the left, and the title runs
  // from 1.7h to 0.5h short of the right edge, so they do not overlap.
  label(strip, "Advert Banner Title", ad.advert->title, {0.5f, 0.5f}, {h * 0.6f, 0}, {w - h * 2.2f, h * 0.8f}, h * 0.4f,
        def_.accent, true);
  ad.overlay = &root;
  log::trace("ad show banner \"" + ad.advert->title + "\"");
}

void BuiltInAdSdk::build_screen(Ad& ad) {
  auto sc = std::make_unique<Screen>();
  sc->kind = ad.kind;
  sc->owner = &ad;
  sc->advert = ad.advert;
  SceneObject& root = game_.create_object(ad.kind == Kind::Rewarded ? "Advert Rewarded" : "Advert Interstitial");
  root.dont_destroy_on_load();
  root.add<Canvas>().sort_order = 1000;
  root.add<RectTransform>().stretch();
  // The Screen is on the heap, so this address still holds after the unique_ptr is moved into
  // screen_ and later out of it in close_screen.
  root.add<OverlayLink>().holder = &sc->overlay;
  Image& back = root.add<Image>();
  back.color = def_.backdrop;
  const std::string& sprite = def_.panel_sprite;
  Image& card = panel(root, "Advert Card", sprite, {0.5f, 0.5f}, {0, -20}, {680, 880}, def_.panel);
  SceneObject& c = card.object();
  panel(c, "Advert Mark Badge", sprite, {0, 1}, {110, -60}, {170, 64}, def_.mark);
  label(c, "Advert Mark", "Advert", {0, 1}, {110, -60}, {170, 64}, 34, def_.backdrop, true);
  label(c, "Advert Title", ad.advert->title, {0.5f, 0.5f}, {0, 200}, {600, 160}, 76, Color{1, 1, 1, 1}, true);
  label(c, "Advert Line", ad.advert->line, {0.5f, 0.5f}, {0, 10}, {600, 200}, 42, Color{1, 1, 1, 0.9f});
  panel(c, "Advert Action", sprite, {0.5f, 0}, {0, 140}, {420, 120}, def_.accent);
  label(c, "Advert Action Label", "Open in the store", {0.5f, 0}, {0, 140}, {420, 120}, 42, def_.backdrop, true);
  Image& close = panel(root, "Advert Close", sprite, {1, 1}, {-80, -80}, {110, 110}, Color{1, 1, 1, 1});
  label(close.object(), "Advert Close Label", "X", {0.5f, 0.5f}, {0, 0}, {110, 110}, 56, def_.backdrop, true);
  // The close control counts real time: the game clock stands still under the advert.
  close.object().set_active(def_.close_after <= 0);
  sc->overlay = &root;
  sc->body = &c;
  sc->close_control = &close.object();
  screen_ = std::move(sc);
}

}  // namespace engine
