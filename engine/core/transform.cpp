/*
 * Works out world placement on demand by walking up the parents; nothing is cached, so a changed
 * local value shows at once in every descendant. Setters turn a world value into a local one
 * against the present parent. Re-parenting reads the world values before it changes the links,
 * since they depend on the old parent.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <numbers>

namespace engine {

// The product applies `o` first and this map second, so a parent stands on the left; depth offsets
// only add up.
Affine Affine::operator*(const Affine& o) const {
  Affine r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  r.tz = o.tz + tz;
  return r;
}

Affine Affine::inverse() const {
  float det = a * d - b * c;
  // No inverse exists; the map returned here sends every point to 0 on x and y.
  if (det == 0) return Affine{0, 0, 0, 0, 0, 0, -tz};
  float id = 1.0f / det;
  Affine r;
  r.a = d * id;
  r.b = -b * id;
  r.c = -c * id;
  r.d = a * id;
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  r.tz = -tz;
  return r;
}

Affine Transform::local_matrix() const {
  float rad = local_rotation * std::numbers::pi_v<float> / 180.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  Affine m;
  // Scale comes before rotation: at 90 degrees with scale (2, 1), the point (1, 0) lands at about
  // (0, 2) plus the position.
  m.a = cs * local_scale.x;
  m.b = sn * local_scale.x;
  m.c = -sn * local_scale.y;
  m.d = cs * local_scale.y;
  m.tx = local_position.x;
  m.ty = local_position.y;
  m.tz = local_position.z;
  return m;
}

Affine Transform::world_matrix() const { return parent_ ? parent_->world_matrix() * local_matrix() : local_matrix(); }

Vec3 Transform::position() const { return parent_ ? parent_->world_matrix().apply(local_position) : local_position; }

void Transform::set_position(Vec3 world) {
  local_position = parent_ ? parent_->world_matrix().inverse().apply(world) : world;
}

float Transform::rotation() const { return parent_ ? parent_->rotation() + local_rotation : local_rotation; }

void Transform::set_rotation(float world_degrees) {
  local_rotation = parent_ ? world_degrees - parent_->rotation() : world_degrees;
}

Vec3 Transform::lossy_scale() const {
  if (!parent_) return local_scale;
  Vec3 p = parent_->lossy_scale();
  return {p.x * local_scale.x, p.y * local_scale.y, p.z * local_scale.z};
}

void Transform::set_parent(Transform* parent, bool keep_world) {
  if (parent == parent_ || parent == this) return;
  Vec3 world_pos = position();
  float world_rot = rotation();
  Vec3 world_scale = lossy_scale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keep_world) {
    set_position(world_pos);
    set_rotation(world_rot);
    Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3{1, 1, 1};
    // World scale 2 under a parent scaled 4 gives 0.5; a zero parent scale gives 0 instead of
    // dividing.
    local_scale = {ps.x != 0 ? world_scale.x / ps.x : 0, ps.y != 0 ? world_scale.y / ps.y : 0,
                   ps.z != 0 ? world_scale.z / ps.z : 0};
  }
}

std::size_t Transform::sibling_index() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<std::size_t>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::set_sibling_index(std::size_t index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // The index counts places after the removal: moving A in A, B, C to 1 gives B, A, C, and too
  // large an index means last.
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(std::min(index, sib.size())), this);
}

}  // namespace engine
