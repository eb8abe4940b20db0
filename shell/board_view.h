#pragma once
// BoardView: the game scenes' camera view. Keeps a world rectangle (a game's board and
// everywhere its pieces may go) whole and undistorted on any window shape, between bands at
// the top and bottom that the UI labels use.
#include "engine/engine.h"
#include "shell/base_view.h"

class BoardView : public BaseView {
 public:
  // The camera on this object unless set.
  engine::Camera* camera = nullptr;
  // World rectangle that must stay in view; while empty the camera stays as the scene set it.
  engine::Rect board;
  // UI units kept clear above and below the board, and beside it.
  float top_band = 0;
  float bottom_band = 0;
  float side_band = 16;

  void awake() override;
  void update() override { fit(); }
  // Frees unused assets and keeps the screen awake as every view does, then fits instead of
  // stretching a fixed view.
  void set_up() override;
  // Sets the camera's size and place for the present window.
  void fit();
};
