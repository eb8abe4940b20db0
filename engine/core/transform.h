#pragma once
// Position, rotation about the view axis and scale, with a parent and children.
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;

// A 2D affine map with a depth offset; the game is drawn flat, depth is used by picking.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
  Vec3 apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
  Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine operator*(const Affine& o) const;
  Affine inverse() const;
};

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Vec3 local_position;
  float local_rotation = 0;  // degrees, counter-clockwise about the view axis
  Vec3 local_scale{1, 1, 1};

  SceneObject& object() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  Transform* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  std::size_t child_count() const { return children_.size(); }
  // Keeps the world placement when `keep_world` is set, as re-parenting in an editor does.
  void set_parent(Transform* parent, bool keep_world = true);
  std::size_t sibling_index() const;
  void set_sibling_index(std::size_t index);

  Affine local_matrix() const;
  Affine world_matrix() const;
  Vec3 position() const;
  void set_position(Vec3 world);
  float rotation() const;
  void set_rotation(float world_degrees);
  Vec3 lossy_scale() const;
  Vec3 transform_point(Vec3 local) const { return world_matrix().apply(local); }
  Vec3 inverse_transform_point(Vec3 world) const { return world_matrix().inverse().apply(world); }

 private:
  friend class SceneObject;
  SceneObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
