/*
 * Animates one tile: selecting shrinks it and raises its drawing order, unselecting reverses both,
 * and fly_tile carries it to a new cell. scale_to keeps one scale routine per tile, so the latest
 * request wins.
 */
#include "fifteen/puzzle_element.h"

using namespace engine;

void C_PuzzleElement::scale_to(bool type) {
  stop_routine(scaling_);
  scaling_ = start_routine(c_Scele(type), "c_Scele");
}

void C_PuzzleElement::f_Select() {
  scale_to(true);
  if (auto* sr = object().get<SpriteRenderer>()) sr->order_in_layer = 3;
}

void C_PuzzleElement::f_UnSelect() {
  scale_to(false);
  if (auto* sr = object().get<SpriteRenderer>()) sr->order_in_layer = 2;
}

// The step is 10 units a second along the diagonal from (0, 0, 0) to (1, 1, 1), about 1.73 long,
// so a full change takes about 0.17 seconds.
Routine C_PuzzleElement::c_Scele(bool type) {
  const Vec3 target = type ? Vec3{0, 0, 0} : Vec3{1, 1, 1};
  while (distance(transform().local_scale, target) != 0.0f) {
    transform().local_scale = move_towards(transform().local_scale, target, delta_time() * 10.0f);
    co_await next_frame();
  }
  co_await next_frame();
}

C_PuzzleElement* C_PuzzleElement::f_ScaleUp() {
  if (m_SetInTrue) return nullptr;
  transform().local_scale = {1, 1, 1};
  return this;
}

void C_PuzzleElement::f_Move() {
  Camera* cam = Camera::main();
  if (!cam) return;
  Vec3 here = transform().position();
  Vec3 target = cam->screen_to_world(input().pointer_position());
  target.z = here.z;
  float t = clamp01(delta_time() * 10.0f);
  transform().set_position(here + (target - here) * t);
}

void C_PuzzleElement::Sprite() {
  if (auto* sr = object().get<SpriteRenderer>()) sprite = sr->sprite;
}

void C_PuzzleElement::f_psSetCenter(Vec3 /*center*/) {}

Routine fly_tile(C_PuzzleElement* tile, Vec3 position) {
  tile->m_InFlight = true;
  for (;;) {
    Vec3 here = tile->transform().position();
    // Each step covers only a share of what is left, half of it in a 0.05 second frame, so the
    // flight needs this cut-off to end.
    if (distance(position, here) <= 0.1f) break;
    float t = clamp01(delta_time() * 10.0f);
    tile->transform().set_position(here + (position - here) * t);
    co_await next_frame();
  }
  // The exact target matters: the games' win tests allow almost no offset from a cell.
  tile->transform().set_position(position);
  tile->m_InFlight = false;
  tile->f_UnSelect();
}
