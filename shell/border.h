#pragma once
// c_border: puts its object on the left or right edge of the view, in the bottom-left corner,
// or just outside an edge, whatever the screen's shape.
#include "engine/engine.h"

class c_border : public engine::Component {
 public:
  enum class borderSide { left = 0, right = 1, center = 2, leftOffScene = 3, rightOffScene = 4 };

  borderSide me_side = borderSide::left;
  // Its horizontal distance from this object is how far outside the view an off-scene object goes.
  engine::SceneObject* delta = nullptr;
  float deltaX = 0;
  float m_left = 0;
  float m_right = 0;

  void start() override;
};
