#pragma once
// Binds plain functions to a scene object's hooks, as an editor binds events to a scene.
#include <functional>

#include "engine/core/component.h"

namespace engine {

class Binding : public Component {
 public:
  std::function<void()> on_start;
  std::function<void()> on_update;

  void start() override {
    if (on_start) on_start();
  }
  void update() override {
    if (on_update) on_update();
  }
};

}  // namespace engine
