#pragma once
// The orthographic camera: what part of the world the screen shows.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera : public Component {
 public:
  // Half the visible height in world units.
  float orthographic_size = 5;
  Color background = colors::navy;
  // Width over height of the view; 0 follows the screen. A fixed value stretches the view to
  // fill the screen, so the same world rectangle shows on every screen shape.
  float fixed_aspect = 0;

  // The camera tagged "MainCamera" (or else the first one) that is active.
  static Camera* main();

  float aspect() const;
  // Vertical screen pixels per world unit; the horizontal ones differ only with a fixed aspect.
  float pixels_per_unit() const;
  float pixels_per_unit_x() const;
  // Screen pixels have their origin at the bottom-left corner; z of the result is the camera's.
  Vec3 screen_to_world(Vec2 screen) const;
  Vec2 world_to_screen(Vec3 world) const;
  // Visible world rectangle.
  Rect view_rect() const;
};

}  // namespace engine
