#pragma once
// Ray picks against every live collider, and trigger-enter events between overlapping ones.
#include <cstdint>
#include <set>
#include <utility>

#include "engine/physics/collider.h"

namespace engine {

class PhysicsWorld {
 public:
  // The nearest enabled collider on an active object along the ray, within max_distance.
  bool raycast(const Ray& ray, float max_distance, RayHit& hit) const;
  // A ray from the main camera through the pointer, along the view direction.
  bool pick_pointer(float max_distance, RayHit& hit) const;
  Ray pointer_ray() const;

  // Sends on_trigger_enter to both sides of every pair that began to overlap this frame.
  void step_triggers();
  void forget(const Collider* c);

 private:
  std::set<std::pair<const Collider*, const Collider*>> touching_;
};

}  // namespace engine
