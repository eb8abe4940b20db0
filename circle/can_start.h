#pragma once
// C_CanStart: the circle game's introduction sounds and the flag that lets that game begin.
#include "engine/engine.h"

class C_CanStart : public engine::Component {
 public:
  static C_CanStart* Instance;

  bool camStart = false;
  engine::ClipPtr blick;
  engine::ClipPtr blickLine;

  ~C_CanStart() override {
    if (Instance == this) Instance = nullptr;
  }
  void awake() override { Instance = this; }
  void f_CanStart() { camStart = true; }
  void f_PlaySound();
  void f_PlayLineSound();
};
