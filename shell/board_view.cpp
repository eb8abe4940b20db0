/*
 * Fits the camera to the board with one pixels-per-unit figure for both axes, worked out again
 * each frame so that a resized window is followed.
 */
#include "shell/board_view.h"

#include <algorithm>

#include "engine/backend/backend.h"

using namespace engine;

void BoardView::awake() {
  if (!camera) camera = object().get<Camera>();
  fit();
}

void BoardView::set_up() {
  assets::release_unused();
  Game::get().device().set_screen_sleep(false);
  fit();
}

void BoardView::fit() {
  if (!camera || board.w <= 0 || board.h <= 0) return;
  Backend& b = Game::get().backend();
  float w = static_cast<float>(b.screen_width()), h = static_cast<float>(b.screen_height());
  if (w <= 0 || h <= 0) return;
  float s = Canvas::scale();
  float top = top_band * s, bottom = bottom_band * s, side = side_band * s;
  // A floor of a quarter of the window keeps ppu above 0 however tall the bands are.
  float room_h = std::max(h - top - bottom, h * 0.25f);
  float room_w = std::max(w - 2 * side, w * 0.25f);
  float ppu = std::min(room_h / board.h, room_w / board.w);
  camera->fixed_aspect = 0;
  camera->orthographic_size = h / (2 * ppu);
  // The board's centre goes to the middle of the room between the bands.
  Vec2 c = board.center();
  float room_mid = bottom + room_h * 0.5f;
  Vec3 p = camera->transform().position();
  // The camera moves opposite to the shift wanted: h 1000, room_mid 550 and ppu 100 put it 0.5
  // below the board's centre.
  camera->transform().set_position({c.x, c.y - (room_mid - h * 0.5f) / ppu, p.z});
}
