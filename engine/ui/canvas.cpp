/*
 * Converts between window pixels and UI units with one uniform factor, read afresh from the
 * backend's window size on each call.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/backend/backend.h"
#include "engine/core/game.h"

namespace engine {

float Canvas::scale() {
  Backend& b = Game::get().backend();
  float s = std::min(b.screen_width() / kReferenceWidth, b.screen_height() / kReferenceHeight);
  // A window of zero size would give 0, and size() and screen_to_canvas() divide by this.
  return s > 0 ? s : 1;
}

Vec2 Canvas::size() {
  Backend& b = Game::get().backend();
  float s = scale();
  return {b.screen_width() / s, b.screen_height() / s};
}

Vec2 Canvas::screen_to_canvas(Vec2 screen) {
  float s = scale();
  return {screen.x / s, screen.y / s};
}

Vec2 Canvas::canvas_to_screen(Vec2 canvas) {
  float s = scale();
  return {canvas.x * s, canvas.y * s};
}

}  // namespace engine
