/*
 * Works out where a UI element lies from its anchors and its parent, climbing the object tree on
 * each query and storing no results. Sizes come first, since the own rectangle and the children's
 * anchors depend on them; the matrices are then chained from the canvas down. An element whose
 * direct parent has no RectTransform is laid out against the whole canvas.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {

RectTransform* RectTransform::parent_rect() const {
  SceneObject* p = object().parent();
  return p ? p->get<RectTransform>() : nullptr;
}

Vec2 RectTransform::parent_size() const {
  if (RectTransform* p = parent_rect()) return p->size();
  return Canvas::size();
}

Rect RectTransform::parent_local_rect() const {
  if (RectTransform* p = parent_rect()) return p->local_rect();
  Vec2 s = Canvas::size();
  return {0, 0, s.x, s.y};
}

Vec2 RectTransform::size_in(Vec2 ps) const {
  // With anchors 0 and 1 the size follows the parent: width 800 and size_delta.x -40 give 760.
  // With equal anchors it is size_delta alone.
  return {(anchor_max.x - anchor_min.x) * ps.x + size_delta.x, (anchor_max.y - anchor_min.y) * ps.y + size_delta.y};
}

Vec2 RectTransform::size() const { return size_in(parent_size()); }

Rect RectTransform::local_rect() const { return local_rect_of(size()); }

Affine RectTransform::parent_matrix(Rect pr) const {
  Vec2 amin{pr.x + anchor_min.x * pr.w, pr.y + anchor_min.y * pr.h};
  Vec2 amax{pr.x + anchor_max.x * pr.w, pr.y + anchor_max.y * pr.h};
  // The pivot picks the point between the anchors that anchored_position starts from. Own
  // coordinates have the pivot at 0, so pos is the whole translation.
  Vec2 ref{lerp(amin.x, amax.x, pivot.x), lerp(amin.y, amax.y, pivot.y)};
  Vec2 pos = ref + anchored_position;
  float rad = rotation * 3.14159265f / 180.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, pos.x, pos.y, 0};
}

Affine RectTransform::canvas_matrix() const {
  Affine local = parent_matrix(parent_local_rect());
  RectTransform* p = parent_rect();
  return p ? p->canvas_matrix() * local : local;
}

Rect RectTransform::canvas_rect() const {
  Affine m = canvas_matrix();
  Rect r = local_rect();
  // Two opposite corners are enough without rotation; min and fabs keep the size positive when a
  // negative scale swaps them.
  Vec3 a = m.apply({r.x, r.y, 0}), b = m.apply({r.x + r.w, r.y + r.h, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

bool RectTransform::contains(Vec2 canvas_point) const {
  Affine m = canvas_matrix();
  // Folded to nothing, it covers no point; its zeroed inverse would put every point inside.
  if (m.a * m.d - m.b * m.c == 0) return false;
  Vec3 local = m.inverse().apply({canvas_point.x, canvas_point.y, 0});
  return local_rect().contains({local.x, local.y});
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size_, Vec2 pivot_) {
  anchor_min = anchor_max = anchor;
  anchored_position = position;
  size_delta = size_;
  pivot = pivot_;
}

void RectTransform::stretch(float margin) {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  pivot = {0.5f, 0.5f};
  anchored_position = {0, 0};
  size_delta = {-2 * margin, -2 * margin};
}

}  // namespace engine
