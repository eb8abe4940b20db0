#pragma once
// Box and sphere colliders, with depth, for pointer picks and trigger-enter events.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
};

struct RayHit {
  class Collider* collider = nullptr;
  float distance = 0;
  Vec3 point;
};

class Collider : public Component {
 public:
  Vec3 center;
  // Overlaps with other colliders are reported; trigger colliders are still hit by picks.
  bool is_trigger = false;

  // Distance along the ray to the entry point, if hit.
  virtual bool raycast(const Ray& ray, float max_distance, float& distance) const = 0;
  // World-space bounds as a box: lower corner and size.
  virtual void world_box(Vec3& min, Vec3& max) const = 0;
};

class BoxCollider : public Collider {
 public:
  // A box added to an object with a sprite takes the sprite's size (and a thin depth).
  Vec3 size{1, 1, 1};

  void awake() override;
  bool raycast(const Ray& ray, float max_distance, float& distance) const override;
  void world_box(Vec3& min, Vec3& max) const override;

  // Set when the size was chosen by the game rather than taken from the sprite.
  bool size_set = false;
  void set_size(Vec3 s) {
    size = s;
    size_set = true;
  }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  bool raycast(const Ray& ray, float max_distance, float& distance) const override;
  void world_box(Vec3& min, Vec3& max) const override;
  Vec3 world_center() const;
  float world_radius() const;
};

// Whether two colliders cover each other: spheres by their distance, anything else by its bounds.
bool overlap(const Collider& a, const Collider& b);

}  // namespace engine
