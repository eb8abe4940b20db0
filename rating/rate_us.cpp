/*
 * Counts launches in the settings and, once there are enough, slides a window into view that takes
 * star, rate and exit touches. f_Init picks the language and adds one to the count; f_ShowAtempt
 * reads that count and the rated mark and may start the slide. From then on f_Click, run every
 * frame, turns touches into star colours, goRate and stored values. Closing puts the window back
 * at startPos and deactivates it, which also ends in_view.
 */
#include "rating/rate_us.h"

#include <charconv>

using namespace engine;

namespace BrelLibrary {

CB_RateUs* CB_RateUs::Instance = nullptr;

CB_RateUs::~CB_RateUs() {
  if (Instance == this) Instance = nullptr;
}

void CB_RateUs::awake() {
  Instance = this;
  object().dont_destroy_on_load();
  if (auto* window = object().get<SpriteRenderer>())
    for (TextLabel* label : {mt_Label0, mt_Label1})
      if (label) {
        label->sorting_layer = window->sorting_layer;
        label->order_in_layer = window->order_in_layer + 5;
      }
  // The resting place to which the exit button and f_CloseRateWindow return the window.
  startPos = transform().local_position;
}

void CB_RateUs::f_Init(Enums::Local local) {
  locale = local;
  f_setLocalization();
  f_setStartRateCount();
}

void CB_RateUs::f_Init() { f_Init(f_GetLang()); }

// Matches the device's language name exactly. Ukrainian and Belarusian share the Russian texts,
// and an unlisted language gets English.
Enums::Local CB_RateUs::f_GetLang() {
  static const std::pair<const char*, Enums::Local> table[] = {
      {"French", Enums::Local::FRA},      {"German", Enums::Local::GER},  {"Polish", Enums::Local::POL},
      {"Portuguese", Enums::Local::PORT}, {"Russian", Enums::Local::RUS}, {"Ukrainian", Enums::Local::RUS},
      {"Belarusian", Enums::Local::RUS},  {"Spanish", Enums::Local::ISP}, {"Italian", Enums::Local::ITAL},
      {"Greek", Enums::Local::GRES},      {"Chinese", Enums::Local::CHI}, {"Czech", Enums::Local::CHE},
      {"Dutch", Enums::Local::DAU}};
  std::string name = Game::get().device().language_name();
  for (auto& [language, local] : table)
    if (name == language) return local;
  return Enums::Local::ENG;
}

void CB_RateUs::f_setLocalization() {
  const CB_RateUsLang* chosen = nullptr;
  // The last matching record wins.
  for (const CB_RateUsLang& r : ml_Ratelang)
    if (r.me_Local == locale) chosen = &r;
  if (!chosen) {
    if (ml_Ratelang.size() < 2) {
      log::error("rate-us window: no texts for its language and no second record to fall back on");
      return;
    }
    // With the records of rate_us_lines, index 1 is the English one.
    chosen = &ml_Ratelang[1];
  }
  if (mt_Label0) mt_Label0->text = chosen->RateUsText0;
  if (mt_Label1) mt_Label1->text = chosen->RateUsText1;
  m_AudioClip = chosen->RateVoise;
}

// Unlike PopupManager::GetIntPlPrefs, reading an absent key here stores nothing.
int CB_RateUs::f_GetKey(const std::string& key) {
  Settings& s = Game::get().settings();
  return s.has_key(key) ? s.get_int(key) : -1;
}

int CB_RateUs::f_SetKey(const std::string& key, int value) {
  Game::get().settings().set_int(key, value);
  return value;
}

void CB_RateUs::f_setStartRateCount() {
  // Without this step the first launch would store -1 + 1 = 0 and the window would come one launch
  // late.
  if (f_GetKey(k_Rate) < 0) f_SetKey(k_Rate, 0);
  f_SetKey(k_Rate, f_GetKey(k_Rate) + 1);
}

void CB_RateUs::f_IsRate() { f_SetKey(k_RateButton, 666); }

void CB_RateUs::f_ShowAtempt() {
  bool rated = f_GetKey(k_RateButton) == 666;
  log::info(rated ? "False" : "True");
  int count = f_GetKey(k_Rate);
  // With a ShowCount of 5, launches 1 to 4 stop here and the fifth shows the window, as does each
  // later one until the player rates or a low star sets the count back to 0.
  if (count < ShowCount || rated) return;
  f_ShowRateWin();
}

void CB_RateUs::f_ShowRateWin() {
  // Once closed the window stays away for the rest of the launch.
  if (!object().active_in_hierarchy()) return;
  // A new slide replaces one still running.
  stop_routine(slide_);
  slide_ = start_routine(_SetRateWindow(), "_SetRateWindow");
}

Routine CB_RateUs::_SetRateWindow() {
  f_setLocalization();
  BoxCollider* second = ml_buttonList.size() > 1 ? ml_buttonList[1] : nullptr;
  // In this window index 1 is the exit button. Pressed during the slide, it would put the window
  // back at rest while the routine went on pulling it down.
  if (second) second->set_enabled(false);
  while (true) {
    Vec3& p = transform().local_position;
    if (p.y == kShownY) {
      if (second) second->set_enabled(true);
      co_return;
    }
    // From rest at y 26.9 to 12.9 is 14 units, about 1.4 s at 10 per second.
    p = move_towards(p, {0, kShownY, p.z}, kSlideSpeed * delta_time());
    co_await next_frame();
  }
}

bool CB_RateUs::in_view() const {
  return object().active_in_hierarchy() && (running_routines() > 0 || transform().local_position.y == kShownY);
}

// Index 2 leaves positions 0 to 2 opaque and halves the alpha of the rest; -1 dims them all.
void CB_RateUs::f_SetActiveStar(int index) {
  for (std::size_t i = 0; i < ml_ListStars.size(); ++i)
    if (auto* r = ml_ListStars[i]->get<SpriteRenderer>())
      r->color = {1, 1, 1, static_cast<int>(i) > index ? 0.5f : 1.0f};
}

// A press acts at once, but the window closes only on release, so the pressed button stays shrunk
// in between. m_buttonRateIsPress links the two and makes releases that follow other touches do
// nothing.
void CB_RateUs::f_Click() {
  Input& in = input();
  if (in.pointer_down()) {
    RayHit hit;
    if (Game::get().physics().pick_pointer(kPickDistance, hit)) {
      SceneObject& o = hit.collider->object();
      if (o.tag == "Rate_Ok" && goRate) {
        o.transform.local_scale = o.transform.local_scale * 0.9f;
        m_buttonRateIsPress = true;
        pressed_ = &o;
        Game::get().device().open_url("market://details?id=" + AppPackageName);
        f_IsRate();
        log::info("RATEEEE");
      } else if (o.tag == "Rate_Ok") {
        log::info("RATEEEE False");
        f_CloseRateWindow();
      } else if (o.tag == "Rate_Exit") {
        o.transform.local_scale = o.transform.local_scale * 0.9f;
        pressed_ = &o;
        transform().local_position = startPos;
        m_buttonRateIsPress = true;
      } else if (o.tag == "Rate_Star") {
        int n = 0;
        auto [end, err] = std::from_chars(o.name.data(), o.name.data() + o.name.size(), n);
        // The whole name must be a number: "3" passes, while "3a" stops before its end and is
        // refused.
        if (err != std::errc() || end != o.name.data() + o.name.size()) {
          log::error("a star of the rate-us window is named \"" + o.name + "\", not by its number");
        } else {
          // Star n sits at list position n - 1: the touched star and those before it light up.
          f_SetActiveStar(n - 1);
          // Stars 3 to 5 let the rate button open the store. Stars 1 and 2 make it just close the
          // window, and the launch count starts again from 0.
          if (n > 2) {
            goRate = true;
            log::info("Go_RATE");
          } else {
            goRate = false;
            f_SetKey(k_Rate, 0);
            log::info("NO RATE");
          }
          if (buttonRate) {
            if (auto* r = buttonRate->get<SpriteRenderer>()) r->color = {1, 1, 1, 1};
            if (auto* c = buttonRate->get<BoxCollider>()) c->set_enabled(true);
          }
        }
      }
    }
  }
  if (in.pointer_up() && m_buttonRateIsPress) {
    f_CloseRateWindow();
    // pressed_ is restored to scale 1, not to an earlier value, so the buttons must be built at
    // scale 1.
    if (pressed_) pressed_->transform.local_scale = {1, 1, 1};
    pressed_ = nullptr;
    m_buttonRateIsPress = false;
  }
}

void CB_RateUs::f_CloseRateWindow() {
  // Stopped first, or a running slide could move the window away from startPos again.
  stop_routine(slide_);
  transform().local_position = startPos;
  object().set_active(false);
}

}  // namespace BrelLibrary
