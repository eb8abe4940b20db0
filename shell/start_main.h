#pragma once
// C_StartMain: the menu's input controller, and the settings shortcuts every scene may use.
#include <string_view>

#include "engine/engine.h"

class C_StartMain : public engine::Component {
 public:
  static C_StartMain* Instance;

  ~C_StartMain() override {
    if (Instance == this) Instance = nullptr;
  }
  void awake() override { Instance = this; }
  void update() override;

  // Settings shortcuts; an absent key reads as -1.
  static int f_SetKey(std::string_view _key, int _value);
  static int f_GetKey(std::string_view _key);
  static float f_SetKeyF(std::string_view _key, float _value);
  static float f_GetKeyF(std::string_view _key);
};
