#include "engine/render/world_draw.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {

void emit_world(const Camera* camera, const std::vector<Renderer*>& renderers, Vec2 screen, DrawList& list) {
  list.clear_color = camera ? camera->background : colors::black;
  if (!camera) return;
  DrawContext ctx;
  ctx.camera = camera;
  ctx.screen_w = screen.x;
  ctx.screen_h = screen.y;
  ctx.pixels_per_unit = camera->pixels_per_unit();
  ctx.pixels_per_unit_x = camera->pixels_per_unit_x();
  ctx.camera_pos = camera->transform().position();
  struct Drawn {
    Renderer* r;
    Affine world;
  };
  // The sort keys sit in the entries, so comparing reads nothing else.
  struct Entry {
    int layer, order;
    float z;
    std::uint32_t at;  // in `drawn`
  };
  std::vector<Drawn> drawn;
  std::vector<Entry> order;
  drawn.reserve(renderers.size());
  order.reserve(renderers.size());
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
      order.push_back({r->sorting_layer, r->order_in_layer, world.tz, static_cast<std::uint32_t>(drawn.size())});
      drawn.push_back({r, world});
    }
  std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.z > b.z;
  });
  for (const Entry& e : order) drawn[e.at].r->emit(ctx, drawn[e.at].world, list.items);
}

}  // namespace engine
