#pragma once
// C_Effects: folds UI panels open and shut by scaling them over time.
#include <map>

#include "engine/engine.h"

class C_Effects : public engine::Component {
 public:
  static C_Effects* Instance;
  // Scale change per second.
  static constexpr float kSpeed = 5;

  ~C_Effects() override {
    if (Instance == this) Instance = nullptr;
  }
  void awake() override { Instance = this; }

  // Open: towards scale (1, 1, 1); shut: towards (1, 0, 1).
  void f_ShowUI(engine::SceneObject& obj, bool show);
  void f_Turn(engine::SceneObject& obj, engine::Vec3 turnDest);
  // A panel being folded right now.
  bool folding(const engine::SceneObject& obj) const;

 private:
  engine::Routine c_Turn(engine::RectTransform* rectrans, engine::Vec3 dest);
  // One fold per panel: a new fold of a panel replaces the one running on it, which would
  // otherwise pull the panel back every frame and never end.
  std::map<const engine::RectTransform*, engine::RoutineHandle> running_;
};
