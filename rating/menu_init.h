#pragma once
// MenuInit: the menu's starter; asks for the rate pop-up once per menu start, and for the
// rate-us window only when the pop-up stayed away, so the player never gets two prompts at once.
#include "engine/engine.h"

class MenuInit : public engine::Component {
 public:
  static MenuInit* Instance;

  ~MenuInit() override;
  void awake() override { Instance = this; }
  void start() override;
};
