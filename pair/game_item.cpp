/*
 * Drives one picture from entry to removal through delayed calls and animator triggers. f_Start
 * tints it and brings it to scale 0.5, pauses, then fires the "true" trigger and marks it ready. A
 * pick fires "true" again and holds m_Chosen; from there f_GoBack leads to f_Back, which fires
 * "false" and frees it, or f_Destroy leads to Hide, which switches it off.
 */
#include "pair/game_item.h"

#include <algorithm>
#include <cctype>

using namespace engine;

namespace {
constexpr float kEntryScale = 0.5f;
constexpr float kEntryRate = 2;
constexpr float kShowDelay = 0.5f;
constexpr float kTurnDelay = 0.5f;

std::string lower_trimmed(const std::string& s) {
  auto first = std::find_if_not(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
  // The reverse search's base() is one past the last non-blank. For text of blanks only, first is
  // the end and last the beginning, so the test below gives an empty string.
  auto last = std::find_if_not(s.rbegin(), s.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  std::string out = first < last ? std::string(first, last) : std::string();
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

void C_GameItem::f_Start(int _id, SpritePtr _sprite) {
  // Only the first start sets the picture; a later one keeps it and changes just the tint and ID.
  if (!m_FirstStart) {
    if (ms_ItemPucture) ms_ItemPucture->sprite = std::move(_sprite);
    f_SetDictinaryAnimation();
    m_FirstStart = true;
  }
  f_SetColor(_id);
  m_ID = _id;
  start_routine(_scaleOnStart(), "_scaleOnStart");
}

void C_GameItem::f_SetDictinaryAnimation() {
  // try_emplace leaves entries that are already there, so names set beforehand survive repeated
  // calls.
  md_Anim.try_emplace(0, "true");
  md_Anim.try_emplace(1, "false");
}

void C_GameItem::f_SetColor(int arg) {
  if (!ms_ItemPucture) return;
  if (arg < 0 || static_cast<std::size_t>(arg) >= ml_Colors.size()) {
    // A short tint list leaves the picture as drawn rather than stopping the board.
    log::warning("C_GameItem: no tint for pair " + std::to_string(arg));
    return;
  }
  ms_ItemPucture->color = ml_Colors[static_cast<std::size_t>(arg)];
}

void C_GameItem::f_SetPos(Vec3 pos) { transform().set_position(pos); }

C_GameItem* C_GameItem::f_ChoiseItem() {
  m_Chosen = true;
  f_SetDictinaryAnimation();
  if (ms_Animator) {
    // A turn-back left over from the countdown would flip the picture down again at once.
    ms_Animator->reset_trigger(md_Anim[1]);
    ms_Animator->set_trigger(md_Anim[0]);
  }
  return this;
}

void C_GameItem::f_Destroy() {
  m_IsReady = false;
  invoke(&C_GameItem::Hide, kTurnDelay, "Hide");
}

void C_GameItem::Hide() {
  if (particleDestroy) {
    SceneObject& fx = instantiate(particleDestroy);
    fx.transform.set_position(transform().position());
    fx.transform.set_rotation(0);
    // The sparkle takes the colour of the pair it ends.
    if (auto* ps = fx.get<ParticleSystem>(); ps && ms_ItemPucture) ps->settings.color_start = ms_ItemPucture->color;
  }
  transform().local_rotation = 0;
  object().set_active(false);
}

void C_GameItem::f_GoBack() {
  if (ms_Animator) {
    ms_Animator->reset_trigger("true");
    ms_Animator->reset_trigger("false");
  }
  // m_Chosen stays set during this half second, so can_pick refuses the item until f_Back runs.
  invoke(&C_GameItem::f_Back, kTurnDelay, "f_Back");
}

void C_GameItem::f_Back() {
  // From here the collider alone keeps it out of attempts until the turn has ended.
  m_Chosen = false;
  f_SetDictinaryAnimation();
  if (ms_Animator) ms_Animator->set_trigger(md_Anim[1]);
}

void C_GameItem::f_SetBoxCol(bool b) {
  if (BoxCollider* box = collider()) box->set_enabled(b);
}

void C_GameItem::f_SetBoxColAn(const std::string& namebaool) {
  std::string v = lower_trimmed(namebaool);
  if (v == "true")
    f_SetBoxCol(true);
  else if (v == "false")
    f_SetBoxCol(false);
}

bool C_GameItem::can_pick() const {
  BoxCollider* box = collider();
  return !m_Chosen && box && box->enabled();
}

Routine C_GameItem::_scaleOnStart() {
  log::info("next");
  Vec3 target{kEntryScale, kEntryScale, kEntryScale};
  // Only y is compared, and exactly, so the loop relies on move_towards reaching the target
  // itself; a y already at 0.5 skips straight to the pause.
  while (transform().local_scale.y != kEntryScale) {
    transform().local_scale = move_towards(transform().local_scale, target, kEntryRate * delta_time());
    co_await next_frame();
  }
  log::info("next");
  co_await seconds(kShowDelay);
  f_SetDictinaryAnimation();
  if (ms_Animator) ms_Animator->set_trigger(md_Anim[0]);
  m_IsReady = true;
}
