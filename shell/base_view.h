#pragma once
// BaseView: fixes its camera to the game's portrait view and keeps the screen awake.
#include "engine/engine.h"

class BaseView : public engine::Component {
 public:
  static constexpr float CameraWidth = 800;
  static constexpr float CameraHeight = 1280;
  static constexpr float OrthographicSize = CameraHeight / 200;

  void start() override { set_up(); }
  // Scenes with their own view may change what the set-up does.
  virtual void set_up();
};
