/*
 * Runs the menu: the opening animation, the picking of buttons and levels with a physics ray, the
 * fading leaderboard labels, and small helpers over the stored settings. f_Click handles the
 * current frame's input: a press goes to pick(), which either starts a level load at once or
 * remembers a button's kind, and the release acts on that kind. Timed work runs in routines that
 * advance once a frame; the two leaderboard fades share leader_shown_.
 */
#include "shell/start_main.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "ads/analytics_manager.h"
#include "shell/sound.h"

using namespace engine;

C_StartMain* C_StartMain::Instance = nullptr;

namespace {
constexpr int kTouchEffect = 10, kOpenEffect = 8, kFadeEffect = 9;
constexpr float kStretchX = 17.6f;
constexpr Color kLabelColor = colors::cyan;

template <class T>
T& need(Transform* t, const char* what) {
  // A null transform and a missing component end in the same exception, so callers can use the
  // reference without a check.
  T* c = t ? t->object().get<T>() : nullptr;
  if (!c) throw std::logic_error(std::string("opening animation: an item has no ") + what);
  return *c;
}
}  // namespace

void C_StartMain::start() {
  f_StartAnimate();
  AnalyticsManager::CustomEvent("Mein Menu");
}

void C_StartMain::f_Click() {
  Input& in = input();
  if (in.back_down()) {
    Game::get().device().quit();
    return;
  }
  // The press is handled before the release, so a tap that begins and ends within one frame still
  // acts.
  if (in.pointer_down()) pick();
  if (in.pointer_up()) {
    // The kind remembered at the press acts, wherever the pointer goes up.
    f_ButtonsClick(me_ButType);
    // Forgetting the kind keeps a later release, after a press on empty space, from repeating the
    // action.
    me_ButType = C_Enums::ButtonType::none;
  }
}

void C_StartMain::pick() {
  PhysicsWorld& physics = Game::get().physics();
  m_Ray = physics.pointer_ray();
  // Cleared first so that a miss does not leave the previous press's collider behind.
  m_RayCastHit = {};
  if (!physics.raycast(m_Ray, kPickDistance, m_RayCastHit)) return;
  SceneObject& hit = m_RayCastHit.collider->object();
  if (hit.tag == "but") {
    play_effect(kTouchEffect);
    auto* button = hit.get<C_ButtonType>();
    if (!button) throw std::logic_error("button " + hit.name + " has no C_ButtonType");
    me_ButType = button->f_StartScale();
  } else if (hit.tag == "Levels") {
    play_effect(kTouchEffect);
    int lvl = 0;
    const std::string& n = hit.name;
    // The object's name is the build index and must be a number throughout: "3" loads scene 3,
    // while "3a" is logged and ignored.
    auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), lvl);
    if (ec != std::errc() || end != n.data() + n.size()) {
      log::error("level object \"" + n + "\" is not named with a build index");
      return;
    }
    // 42 lies outside the build indices in shell/scenes.h and is reserved here for opening a web
    // address instead of a scene.
    if (lvl == 42) {
      log::info("Deb");
      Game::get().device().open_url(kOtherGame);
    } else {
      start_routine(c_LoadLvl(lvl), "c_LoadLvl");
    }
  }
}

void C_StartMain::f_StartAnimate() { start_routine(c_StartAnamatte(), "c_StartAnamatte"); }

void C_StartMain::f_ButtonsClick(C_Enums::ButtonType _bType) {
  switch (_bType) {
    case C_Enums::ButtonType::leaderbord:
      isLeaderBoardPanelActive = !isLeaderBoardPanelActive;
      f_ShowLeaderPanel(isLeaderBoardPanelActive);
      break;
    case C_Enums::ButtonType::site:
      Game::get().device().open_url(kStoreSearch);
      break;
    case C_Enums::ButtonType::rate:
      Game::get().device().open_url(kStoreRate);
      break;
    default:
      break;
  }
}

void C_StartMain::f_ShowLeaderPanel(bool isActive) {
  // A touch during a fade turns it round from where it stands: two fades at once left the
  // labels hidden and still touchable.
  stop_routine(leader_fade_);
  // The handle is kept so that the next call can stop this fade; leader_shown_ survives the stop
  // and tells the new fade where to begin.
  leader_fade_ = start_routine(isActive ? c_ShowLeader() : c_HideLeader(), isActive ? "c_ShowLeader" : "c_HideLeader");
}

Routine C_StartMain::c_LoadLvl(int lvl) {
  play_effect(kTouchEffect);
  co_await seconds(0.3f);
  Game::get().load_scene(lvl);
}

void C_StartMain::set_labels(float alpha) {
  for (TextLabel* l : ml_AchivButton) l->color = kLabelColor.with_alpha(alpha);
}

void C_StartMain::set_label_colliders(bool on) {
  for (TextLabel* l : ml_AchivButton)
    if (auto* box = l->object().get<BoxCollider>()) box->set_enabled(on);
}

Routine C_StartMain::c_ShowLeader() {
  do {
    // leader_shown_ runs from 0 to 1 at one unit per second, so a fade turned round at 0.4 needs
    // another 0.6 seconds to show fully.
    leader_shown_ = std::min(1.0f, leader_shown_ + delta_time());
    set_labels(manCurve.evaluate(leader_shown_));
    co_await next_frame();
  } while (leader_shown_ < 1.0f);
  // Touchable only once fully shown.
  set_label_colliders(true);
}

Routine C_StartMain::c_HideLeader() {
  // Touch goes off before the first fading frame, so a half-faded label cannot be picked.
  set_label_colliders(false);
  while (leader_shown_ > 0) {
    leader_shown_ = std::max(0.0f, leader_shown_ - delta_time());
    set_labels(manCurve.evaluate(leader_shown_));
    co_await next_frame();
  }
}

// Plays the opening in three stages, fly-in, stretch and fade-in, each waiting for the one before.
// Items are addressed by their place in ml_Menu, which therefore needs at least 13 entries in a
// fixed order; at() throws otherwise. Item 12's collider is off for the whole run.
Routine C_StartMain::c_StartAnamatte() {
  float t = 0;
  play_effect(kOpenEffect);
  need<SphereCollider>(ml_Menu.at(12), "sphere collider").set_enabled(false);

  // Fly-in: about one second, whether or not the items have arrived.
  struct Fly {
    std::size_t item;
    Vec3 target;
    float speed;
  };
  // Speeds are in units per second and the pass lasts about one second, so item 2 covers only
  // about 2 units: an item placed farther from its target stops short of it.
  static constexpr Fly kFly[] = {
      {0, {0.65f, -4.5f, 0}, 7}, {1, {0, 0, 0}, 3}, {2, {-3, 5.55f, 0}, 2}, {3, {3, 5.55f, 0}, 2}};
  while (t < 1.0f) {
    t += delta_time();
    for (const Fly& f : kFly) {
      Transform* item = ml_Menu.at(f.item);
      item->local_position = move_towards(item->local_position, f.target, f.speed * delta_time());
    }
    co_await next_frame();
  }
  log::info("holo");

  // Stretch, until item 5 reaches its full width.
  Transform* bar_left = ml_Menu.at(5);
  Transform* bar_right = ml_Menu.at(6);
  Transform* glow = ml_Menu.at(8);
  // The exact comparison depends on move_towards landing precisely on its target. Only item 5 ends
  // the loop: from a scale of {0, 1, 0} it takes 17.6 / 15, about 1.2 seconds, and items 6 and 8
  // must get there in that time.
  while (bar_left->local_scale.x != kStretchX) {
    float dt = delta_time();
    bar_left->local_scale = move_towards(bar_left->local_scale, {kStretchX, 1, 0}, 15 * dt);
    // The negative x scale mirrors this bar, so the two grow as a pair.
    bar_right->local_scale = move_towards(bar_right->local_scale, {-kStretchX, 1, 0}, 15 * dt);
    glow->local_scale = move_towards(glow->local_scale, {1, 1, 0}, 2 * dt);
    co_await next_frame();
  }
  log::info("next");
  t = 0;
  play_effect(kFadeEffect);

  // Fade-in.
  while (t < 1.0f) {
    t += delta_time();
    Color c{1, 1, 1, manCurve.evaluate(t)};
    need<SpriteRenderer>(ml_Menu.at(7), "sprite").color = c;
    need<SpriteRenderer>(ml_Menu.at(9), "sprite").color = c;
    need<QuadRenderer>(ml_Menu.at(10), "mesh").material_color = c;
    need<SpriteRenderer>(ml_Menu.at(11), "sprite").color = c;
    co_await next_frame();
  }
  // Unlike play_effect, which stays silent, the name clip requires the sound component.
  if (!C_Sound::Instance) throw std::logic_error("no sound component");
  C_Sound::Instance->f_PlayName();
  // Restored last, so item 12 can be hit by the picking ray only once the opening is over.
  need<SphereCollider>(ml_Menu.at(12), "sphere collider").set_enabled(true);
}

int C_StartMain::f_SetKey(std::string_view _key, int _value) {
  Game::get().settings().set_int(_key, _value);
  return _value;
}

int C_StartMain::f_GetKey(std::string_view _key) {
  Settings& s = Game::get().settings();
  // -1 stands for a missing key, so callers cannot tell it from a stored -1; the float version
  // below behaves alike.
  return s.has_key(_key) ? s.get_int(_key, -1) : -1;
}

float C_StartMain::f_SetKeyF(std::string_view _key, float _value) {
  Game::get().settings().set_float(_key, _value);
  return _value;
}

float C_StartMain::f_GetKeyF(std::string_view _key) {
  Settings& s = Game::get().settings();
  return s.has_key(_key) ? s.get_float(_key, -1) : -1;
}
