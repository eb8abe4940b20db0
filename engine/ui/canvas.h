#pragma once
// The UI canvas: 800 x 1280 reference units scaled to fit the window; UI elements are its children.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas : public Component {
 public:
  static constexpr float kReferenceWidth = 800;
  static constexpr float kReferenceHeight = 1280;

  int sort_order = 0;

  // Window pixels per UI unit: the reference fits inside the window.
  static float scale();
  // The canvas size in UI units; the longer side grows past the reference on other shapes.
  static Vec2 size();
  // Converts screen pixels (origin bottom-left) to canvas units and back.
  static Vec2 screen_to_canvas(Vec2 screen);
  static Vec2 canvas_to_screen(Vec2 canvas);
};

}  // namespace engine
