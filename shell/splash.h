#pragma once
// C_Start: the splash logo fades in along a curve, holds, then the menu loads.
#include "engine/engine.h"

class C_Start : public engine::Component {
 public:
  engine::SpriteRenderer* vor = nullptr;
  engine::AnimationCurve manCurve;

  void start() override;
  // Loads the menu at once.
  void f_Next();

 private:
  engine::Routine c_Start();
};
