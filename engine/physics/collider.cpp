#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"

namespace engine {

void BoxCollider::awake() {
  if (size_set) return;
  if (auto* sr = object().get<SpriteRenderer>(); sr && sr->sprite) {
    Rect r = sr->local_rect();
    size = {r.w, r.h, 0.2f};
    center = {r.x + r.w / 2, r.y + r.h / 2, 0};
  }
}

bool BoxCollider::raycast(const Ray& ray, float max_distance, float& distance) const {
  // Rays run along the view axis; test the point in the box's own flat space, then the depth.
  // A box flattened to nothing across the ray (a world scale of 0 on x or y) is hit nowhere:
  // its matrix has no inverse, and a zeroed one would put every point on its centre.
  Affine world = transform().world_matrix();
  if (world.a * world.d - world.b * world.c == 0) return false;
  Affine inv = world.inverse();
  Vec3 local = inv.apply(ray.origin);
  Vec3 half = size * 0.5f;
  if (std::fabs(local.x - center.x) > half.x || std::fabs(local.y - center.y) > half.y) return false;
  float scale_z = std::fabs(transform().lossy_scale().z);
  float zc = transform().position().z + center.z * scale_z;
  float front = zc - half.z * scale_z, back = zc + half.z * scale_z;
  if (back < ray.origin.z) return false;
  distance = std::max(0.0f, front - ray.origin.z);
  return distance <= max_distance;
}

void BoxCollider::world_box(Vec3& min, Vec3& max) const {
  Affine m = transform().world_matrix();
  Vec3 h = size * 0.5f;
  min = {1e30f, 1e30f, 0};
  max = {-1e30f, -1e30f, 0};
  for (float sx : {-1.f, 1.f})
    for (float sy : {-1.f, 1.f}) {
      Vec3 w = m.apply({center.x + sx * h.x, center.y + sy * h.y, 0});
      min.x = std::min(min.x, w.x);
      min.y = std::min(min.y, w.y);
      max.x = std::max(max.x, w.x);
      max.y = std::max(max.y, w.y);
    }
  float sz = std::fabs(transform().lossy_scale().z);
  float zc = transform().position().z + center.z * sz;
  min.z = zc - h.z * sz;
  max.z = zc + h.z * sz;
}

Vec3 SphereCollider::world_center() const { return transform().transform_point(center); }

float SphereCollider::world_radius() const {
  Vec3 s = transform().lossy_scale();
  return radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

bool SphereCollider::raycast(const Ray& ray, float max_distance, float& distance) const {
  // A sphere squashed to nothing across the ray is drawn as nothing, so it is hit nowhere too.
  Vec3 s = transform().lossy_scale();
  if (s.x == 0 || s.y == 0) return false;
  Vec3 c = world_center();
  float r = world_radius();
  if (r <= 0) return false;
  float dx = ray.origin.x - c.x, dy = ray.origin.y - c.y;
  float d2 = dx * dx + dy * dy;
  if (d2 > r * r) return false;
  float front = c.z - std::sqrt(r * r - d2);
  float back = c.z + std::sqrt(r * r - d2);
  if (back < ray.origin.z) return false;
  distance = std::max(0.0f, front - ray.origin.z);
  return distance <= max_distance;
}

void SphereCollider::world_box(Vec3& min, Vec3& max) const {
  Vec3 c = world_center();
  float r = world_radius();
  min = {c.x - r, c.y - r, c.z - r};
  max = {c.x + r, c.y + r, c.z + r};
}

bool overlap(const Collider& a, const Collider& b) {
  auto* sa = dynamic_cast<const SphereCollider*>(&a);
  auto* sb = dynamic_cast<const SphereCollider*>(&b);
  if (sa && sb) {
    Vec3 d = sa->world_center() - sb->world_center();
    float r = sa->world_radius() + sb->world_radius();
    return d.x * d.x + d.y * d.y + d.z * d.z < r * r;
  }
  Vec3 amin, amax, bmin, bmax;
  a.world_box(amin, amax);
  b.world_box(bmin, bmax);
  return amin.x < bmax.x && bmin.x < amax.x && amin.y < bmax.y && bmin.y < amax.y && amin.z <= bmax.z &&
         bmin.z <= amax.z;
}

}  // namespace engine
