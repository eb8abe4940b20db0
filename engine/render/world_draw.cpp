#include "engine/render/world_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {

void WorldDraw::emit(const Camera* camera, const std::vector<Renderer*>& renderers, Vec2 screen, DrawList& list) {
  list.clear_color = camera ? camera->background : colors::black;
  if (!camera) return;
  DrawContext ctx;
  ctx.camera = camera;
  ctx.screen_w = screen.x;
  ctx.screen_h = screen.y;
  ctx.pixels_per_unit = camera->pixels_per_unit();
  ctx.pixels_per_unit_x = camera->pixels_per_unit_x();
  ctx.camera_pos = camera->transform().position();
  drawn_.clear();
  entries_.clear();
  // Renderers made together often share a parent: its world matrix is worked out once for them.
  const Transform* last_parent = nullptr;
  Affine parent_world;
  for (Renderer* r : renderers)
    if (r->is_active_and_enabled()) {
      const Transform& t = r->transform();
      if (t.parent() && t.parent() != last_parent) {
        last_parent = t.parent();
        parent_world = last_parent->world_matrix();
      }
      // As Transform::world_matrix. Its depth is the position's: each adds the same offsets.
      Affine world = t.parent() ? parent_world * t.local_matrix() : t.local_matrix();
      entries_.push_back({r->sorting_layer, r->order_in_layer, world.tz, static_cast<std::uint32_t>(drawn_.size())});
      drawn_.push_back({r, world});
    }
  sort();
  for (std::uint32_t at : order_) drawn_[at].r->emit(ctx, drawn_[at].world, list.items);
}

bool WorldDraw::before(const Entry& a, const Entry& b) {
  if (a.layer != b.layer) return a.layer < b.layer;
  if (a.order != b.order) return a.order < b.order;
  return a.z > b.z;
}

void WorldDraw::sort() {
  if (last_order_holds()) return;
  scratch_ = entries_;
  std::stable_sort(scratch_.begin(), scratch_.end(), before);
  order_.clear();
  for (const Entry& e : scratch_) order_.push_back(e.at);
}

// Whether last frame's order is the one the stable sort would give now: every neighbour comes
// strictly before the next, or ties with it and was made earlier. That order is the only one
// when the keys order strictly; an unordered depth (NaN) always sorts afresh.
bool WorldDraw::last_order_holds() const {
  if (order_.size() != entries_.size()) return false;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const Entry& b = entries_[order_[i]];
    if (std::isnan(b.z)) return false;
    if (i == 0) continue;
    const Entry& a = entries_[order_[i - 1]];
    if (before(a, b)) continue;
    if (before(b, a) || a.at > b.at) return false;
  }
  return true;
}

}  // namespace engine
