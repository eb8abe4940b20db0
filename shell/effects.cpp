/*
 * Runs one coroutine per panel that steps its scale to a goal, with the handles kept by rectangle.
 */
#include "shell/effects.h"

#include <stdexcept>

using namespace engine;

C_Effects* C_Effects::Instance = nullptr;

void C_Effects::f_ShowUI(SceneObject& obj, bool show) { f_Turn(obj, show ? Vec3{1, 1, 1} : Vec3{1, 0, 1}); }

void C_Effects::f_Turn(SceneObject& obj, Vec3 turnDest) {
  auto* rt = obj.get<RectTransform>();
  if (!rt) throw std::logic_error("C_Effects: " + obj.name + " is not a UI element");
  if (auto it = running_.find(rt); it != running_.end()) stop_routine(it->second);
  running_[rt] = start_routine(c_Turn(rt, turnDest), "c_Turn");
}

bool C_Effects::folding(const SceneObject& obj) const {
  auto* rt = obj.get<RectTransform>();
  auto it = running_.find(rt);
  return it != running_.end() && it->second.running();
}

// dest.z must be 1, the z given to every scale read here, or the distance never reaches 0.
Routine C_Effects::c_Turn(RectTransform* rectrans, Vec3 dest) {
  while (true) {
    Vec3 scale{rectrans->scale.x, rectrans->scale.y, 1};
    if (distance(scale, dest) == 0) break;
    Vec3 next = move_towards(scale, dest, kSpeed * delta_time());
    rectrans->scale = {next.x, next.y};
    co_await next_frame();
  }
  // For a panel already at dest this is the only wait: it puts the erase after f_Turn has stored
  // the handle.
  co_await next_frame();
  running_.erase(rectrans);
}
