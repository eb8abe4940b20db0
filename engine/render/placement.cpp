/*
 * Fits the portrait view into the drawable and maps window points into it.
 */
#include "engine/render/placement.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kMaxAspect = 0.75f;
}

ViewRect place_view(int drawable_w, int drawable_h) {
  ViewRect v;
  v.h = std::max(0, drawable_h);
  // A 1920x1080 drawable gives w 810 and x 555; a 600x1080 one is filled, with x 0.
  v.w = std::clamp(static_cast<int>(std::lround(v.h * kMaxAspect)), 0, std::max(0, drawable_w));
  v.x = (std::max(0, drawable_w) - v.w) / 2;
  return v;
}

Vec2 window_to_view(const ViewRect& view, float dpi_scale, Vec2 window) {
  return {window.x * dpi_scale - static_cast<float>(view.x),
          static_cast<float>(view.y + view.h) - window.y * dpi_scale};
}

}  // namespace engine
