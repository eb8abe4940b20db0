#pragma once
// Reading back what a frame drew: the window box of a drawn item.
#include <algorithm>

#include "engine/engine.h"

// The smallest upright box, in window pixels from the top-left, that holds the item's quad.
inline engine::Rect drawn_bounds(const engine::DrawItem& d) {
  float x0 = d.quad[0].x, y0 = d.quad[0].y, x1 = x0, y1 = y0;
  for (const engine::Vertex& v : d.quad) {
    x0 = std::min(x0, v.x);
    y0 = std::min(y0, v.y);
    x1 = std::max(x1, v.x);
    y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}
