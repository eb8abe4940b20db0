#pragma once
// BoardView: keeps a world rectangle (a game's board and everywhere its cells may go) whole in
// view on any window shape, between bands at the top and bottom that the UI labels use.
#include "engine/engine.h"

class BoardView : public engine::Component {
 public:
  engine::Camera* camera = nullptr;
  // World rectangle that must stay in view.
  engine::Rect board;
  // UI units kept clear above and below the board, and beside it.
  float top_band = 0;
  float bottom_band = 0;
  float side_band = 16;

  void awake() override { fit(); }
  void update() override { fit(); }
  // Sets the camera's size and place for the present window.
  void fit();
};
