#pragma once
// Items that move without turning or changing size are drawn at whole-pixel steps from
// where their move began. Their picture then keeps one sub-pixel phase all the way, so the
// renderer can draw it from one resampled copy moved about instead of filtering it afresh
// each frame. A moving item stays within half a pixel of where it is, and lands exactly
// where it stops.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/draw_list.h"

namespace engine::cpu {

class WholePixelMoves {
 public:
  struct Placed {
    std::array<Vertex, 4> quad;  // where to draw it
    std::array<Vertex, 4> from;  // where its move began; `quad` is this moved by (dx, dy)
    int dx = 0, dy = 0;
    int steps = 0;  // frames in a row it has moved so; 0 when it is not moving so
  };
  // Once a frame, before its items: `count` of them follow, in drawing order.
  void begin(std::size_t count);
  // Item `index` of the frame showing `picture` (0 for a flat quad, never moved so) at `quad`.
  Placed place(std::size_t index, std::uintptr_t picture, const std::array<Vertex, 4>& quad);

 private:
  struct Item {
    std::uintptr_t picture = 0;
    std::array<Vertex, 4> last{};  // where it was asked for in the last frame
    std::array<Vertex, 4> from{};
    int steps = 0;
  };
  std::vector<Item> items_;
};

}  // namespace engine::cpu
