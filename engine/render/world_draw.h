#pragma once
// The world part of a frame's draw list: renderers in drawing order, seen through the camera.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/render/draw_list.h"

namespace engine {

class Camera;
class Renderer;

// Kept from frame to frame: a scene draws in the same order most frames, so last frame's order
// is tried first and the sort runs only when it no longer holds.
class WorldDraw {
 public:
  // Sets the clear colour and appends the active renderers to `list`, sorted by layer, then
  // order in layer, then farther first; equal keys keep creation order. Without a camera only
  // the clear colour (black) is set.
  void emit(const Camera* camera, const std::vector<Renderer*>& renderers, Vec2 screen, DrawList& list);

 private:
  struct Drawn {
    Renderer* r;
    Affine world;
  };
  // The sort keys sit in the entries, so comparing reads nothing else.
  struct Entry {
    int layer, order;
    float z;
    std::uint32_t at;  // in `drawn_`, which is in creation order
  };
  static bool before(const Entry& a, const Entry& b);
  // Leaves this frame's drawing order in `order_`.
  void sort();
  bool last_order_holds() const;

  std::vector<Drawn> drawn_;
  std::vector<Entry> entries_;
  std::vector<Entry> scratch_;
  std::vector<std::uint32_t> order_;  // into `drawn_`
};

}  // namespace engine
