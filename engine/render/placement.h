#pragma once
// Where the game's portrait picture sits in a window of any shape, for drawing and input alike.
#include "engine/core/math.h"

namespace engine {

// The game's area in drawable pixels (origin top-left).
struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ViewRect&) const = default;
};

// The game is drawn in portrait: as tall as the drawable, at most 3:4 wide, centred
// between black bars in a wider one.
ViewRect place_view(int drawable_w, int drawable_h);

// A window point (window points, origin top-left) as game screen pixels (origin
// bottom-left), with `dpi_scale` drawable pixels per window point.
Vec2 window_to_view(const ViewRect& view, float dpi_scale, Vec2 window);

}  // namespace engine
