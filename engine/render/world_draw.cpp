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
  for (const Entry& e : sorted_) drawn_[e.at].r->emit(ctx, drawn_[e.at].world, list.items);
}

namespace {
bool before(int la, int oa, float za, int lb, int ob, float zb) {
  if (la != lb) return la < lb;
  if (oa != ob) return oa < ob;
  return za > zb;
}
}  // namespace

void WorldDraw::sort() {
  sorted_.clear();
  if (last_order_holds()) {
    for (std::uint32_t at : last_order_) sorted_.push_back(entries_[at]);
    return;
  }
  sorted_ = entries_;
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) {
    return before(a.layer, a.order, a.z, b.layer, b.order, b.z);
  });
  last_order_.clear();
  for (const Entry& e : sorted_) last_order_.push_back(e.at);
}

// Whether last frame's order is the one the stable sort would give now: every neighbour comes
// strictly before the next, or ties with it and was made earlier. That order is the only one
// when the keys order strictly; an unordered depth (NaN) always sorts afresh.
bool WorldDraw::last_order_holds() const {
  if (last_order_.size() != entries_.size()) return false;
  for (std::size_t i = 0; i < last_order_.size(); ++i) {
    const Entry& b = entries_[last_order_[i]];
    if (std::isnan(b.z)) return false;
    if (i == 0) continue;
    const Entry& a = entries_[last_order_[i - 1]];
    if (before(a.layer, a.order, a.z, b.layer, b.order, b.z)) continue;
    if (before(b.layer, b.order, b.z, a.layer, a.order, a.z) || a.at > b.at) return false;
  }
  return true;
}

}  // namespace engine
