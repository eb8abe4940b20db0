#pragma once
// PromptCover: while a rating prompt is up, the menu's UI fades back and takes no touches; the
// UI is drawn over the world, so it would otherwise lie over the rate-us window.
#include "engine/engine.h"

class PromptCover : public engine::Component {
 public:
  engine::PanelGroup* covered = nullptr;
  // Lies behind the rate-us window and over the menu's world buttons, so that a touch on a
  // prompt never reaches what is under it.
  engine::BoxCollider* world_blocker = nullptr;
  // How much of the menu shows under the rate pop-up and under the rate-us window.
  float under_popup = 0.35f;
  float under_window = 0;
  static constexpr float kFadePerSecond = 4;

  void update() override;
};
