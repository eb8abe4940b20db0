/*
 * Drives a board cell's looks through one sprite renderer and moves the cell elsewhere when it
 * overlaps another item. Looks change through show(), which fetches the renderer on demand, so
 * calls made before start() work too. A jump happens in on_trigger_enter, and update() checks the
 * landing place afterwards, so jumps can follow one another across frames.
 */
#include "shell/round_cell.h"

#include <charconv>

using namespace engine;

void C_Cell::start() {
  msr_Renderer = object().get<SpriteRenderer>();
  m_StartColor = msr_Renderer ? msr_Renderer->sprite : nullptr;
  if (!AutoID) return;
  m_DefaultColor = m_StartColor;
  const std::string& name = object().name;
  int id = 0;
  // The whole name must be a number: "12" gives id 12, while "12a" stops at the letter and leaves
  // m_IDl as it was.
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
  if (ec != std::errc() || end != name.data() + name.size()) {
    log::error("C_Cell: the name \"" + name + "\" is not a whole number");
    return;
  }
  m_IDl = id;
}

SpriteRenderer* C_Cell::renderer() {
  if (!msr_Renderer) msr_Renderer = object().get<SpriteRenderer>();
  return msr_Renderer;
}

void C_Cell::show(const SpritePtr& sprite) {
  if (SpriteRenderer* r = renderer()) r->sprite = sprite;
}

void C_Cell::f_SetActive(bool isTrue) {
  show(isTrue ? Circle_True : Circle_False);
  start_routine(c_Press(), "c_Press");
}

Routine C_Cell::c_Press() {
  co_await seconds(1);
  show(m_StartColor);
}

void C_Cell::f_SpriterendererSwitch(bool stance) {
  log::info(std::string("render  ") + (stance ? "True" : "False"));
  if (SpriteRenderer* r = renderer()) r->set_enabled(stance);
}

void C_Cell::f_SetText(const std::string& text) {
  if (m_Count) m_Count->text = text;
}

void C_Cell::SetLaghtDarkCell(bool stance) { show(stance ? Circle_True : Circle_False); }

void C_Cell::f_SetDefault() { show(m_DefaultColor); }

void C_Cell::f_Destroy() { destroy(object()); }

void C_Cell::on_trigger_enter(Collider& other) {
  log::info("triger");
  if (other.object().tag != "GameItem" || Game::get().scene_index() != kNumbersScene || !m_canReplace) return;
  log::info("replace");
  float x = random::range(-3.0f, 3.0f);
  float y = random::range(-3.3f, 5.0f);
  transform().set_position({x, y, 0});
  // The landing check waits for update(), so a run of bad landings costs one jump per frame
  // instead of recursing here.
  m_Jumped = true;
}

void C_Cell::update() {
  if (!m_Jumped) return;
  m_Jumped = false;
  // Landing on the very cell it jumped away from starts no new overlap, so no trigger-enter
  // comes; a cell that lands on another one must still jump again.
  auto* mine = object().get<BoxCollider>();
  if (!mine) return;
  for (SceneObject* o : Game::get().find_all_with_tag("GameItem")) {
    if (o == &object()) continue;
    auto* theirs = o->get<BoxCollider>();
    if (theirs && theirs->is_active_and_enabled() && overlap(*mine, *theirs)) {
      // Going through the trigger handler keeps its scene and m_canReplace checks in force; a new
      // jump sets m_Jumped again for the next frame.
      on_trigger_enter(*theirs);
      return;
    }
  }
}
