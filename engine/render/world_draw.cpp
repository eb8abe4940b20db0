#include "engine/render/world_draw.h"

#include <algorithm>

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
  struct Entry {
    Renderer* r;
    Affine world;
    float z;
  };
  std::vector<Entry> order;
  order.reserve(renderers.size());
  for (Renderer* r : renderers)
    if (r->is_active_and_enabled()) {
      // The depth of the world matrix is the position's: each adds the same offsets.
      Affine world = r->transform().world_matrix();
      order.push_back({r, world, world.tz});
    }
  std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
    if (a.r->sorting_layer != b.r->sorting_layer) return a.r->sorting_layer < b.r->sorting_layer;
    if (a.r->order_in_layer != b.r->order_in_layer) return a.r->order_in_layer < b.r->order_in_layer;
    return a.z > b.z;
  });
  for (const Entry& e : order) e.r->emit(ctx, e.world, list.items);
}

}  // namespace engine
