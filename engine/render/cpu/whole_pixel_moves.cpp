#include "engine/render/cpu/whole_pixel_moves.h"

#include <cmath>
#include <cstring>

namespace engine::cpu {
namespace {

bool same(const std::array<Vertex, 4>& a, const std::array<Vertex, 4>& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// `a` is `b` moved: the same shape and texels, anywhere. The corners of a moved quad come
// out of the view's transform a little apart, hence the tolerance.
bool moved(const std::array<Vertex, 4>& a, const std::array<Vertex, 4>& b) {
  constexpr float kShapeTolerance = 1e-3f;  // in pixels
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].u != b[i].u || a[i].v != b[i].v) return false;
    if (i > 0 && (std::abs((a[i].x - a[0].x) - (b[i].x - b[0].x)) > kShapeTolerance ||
                  std::abs((a[i].y - a[0].y) - (b[i].y - b[0].y)) > kShapeTolerance))
      return false;
  }
  return true;
}

}  // namespace

void WholePixelMoves::begin(std::size_t count) {
  // Another number of items: which is which is no longer known, and each starts afresh.
  if (count != items_.size()) items_.assign(count, Item{});
}

WholePixelMoves::Placed WholePixelMoves::place(std::size_t index, std::uintptr_t picture,
                                               const std::array<Vertex, 4>& quad) {
  Placed out{quad, quad};
  if (index >= items_.size()) return out;
  Item& it = items_[index];
  if (picture == 0 || it.picture != picture || same(quad, it.last) || !moved(quad, it.last)) {
    // Still, changed otherwise, or another item: drawn where it is, and a move starts there.
    it = {picture, quad, quad, 0};
    return out;
  }
  it.last = quad;
  ++it.steps;
  out.from = it.from;
  out.dx = static_cast<int>(std::lround(quad[0].x - it.from[0].x));
  out.dy = static_cast<int>(std::lround(quad[0].y - it.from[0].y));
  out.steps = it.steps;
  for (std::size_t i = 0; i < quad.size(); ++i) {
    out.quad[i].x = it.from[i].x + static_cast<float>(out.dx);
    out.quad[i].y = it.from[i].y + static_cast<float>(out.dy);
  }
  return out;
}

}  // namespace engine::cpu
