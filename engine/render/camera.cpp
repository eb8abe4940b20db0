/*
 * Converts between world units and screen pixels for a view centred on the camera, with both
 * directions sharing the same two scales.
 */
#include "engine/render/camera.h"

#include "engine/backend/backend.h"
#include "engine/core/game.h"

namespace engine {

// Null while no game exists, so callers must check.
Camera* Camera::main() { return Game::exists() ? Game::get().main_camera() : nullptr; }

namespace {
float screen_w() { return static_cast<float>(Game::get().backend().screen_width()); }
float screen_h() { return static_cast<float>(Game::get().backend().screen_height()); }
}  // namespace

float Camera::aspect() const {
  if (fixed_aspect > 0) return fixed_aspect;
  return screen_h() > 0 ? screen_w() / screen_h() : 1.0f;
}

float Camera::pixels_per_unit() const { return orthographic_size > 0 ? screen_h() / (2 * orthographic_size) : 1.0f; }

float Camera::pixels_per_unit_x() const {
  // Without a fixed aspect, one scale serves both axes.
  if (fixed_aspect <= 0 || orthographic_size <= 0) return pixels_per_unit();
  // At 1920x1080, size 5 and fixed aspect 1, this gives 192 against 108 vertically.
  return screen_w() / (2 * orthographic_size * fixed_aspect);
}

Vec3 Camera::screen_to_world(Vec2 s) const {
  Vec3 c = transform().position();
  float ppu = pixels_per_unit(), ppu_x = pixels_per_unit_x();
  return {c.x + (s.x - screen_w() * 0.5f) / ppu_x, c.y + (s.y - screen_h() * 0.5f) / ppu, c.z};
}

// Ignores w.z, so a round trip returns the camera's z.
Vec2 Camera::world_to_screen(Vec3 w) const {
  Vec3 c = transform().position();
  float ppu = pixels_per_unit(), ppu_x = pixels_per_unit_x();
  return {(w.x - c.x) * ppu_x + screen_w() * 0.5f, (w.y - c.y) * ppu + screen_h() * 0.5f};
}

Rect Camera::view_rect() const {
  Vec3 c = transform().position();
  // Size 5 and aspect 2 give a view 20 wide and 10 high.
  float h = orthographic_size * 2, w = h * aspect();
  return {c.x - w / 2, c.y - h / 2, w, h};
}

}  // namespace engine
