#pragma once
// Makes a UI window modal: while its panel group blocks the pointer, touches and the back key
// go to the window's own buttons and to nothing under it (the games pick the world directly).
#include <memory>

#include "engine/engine.h"

class ModalInput : public engine::Component {
 public:
  // The group whose pointer blocking says whether the window is taking input.
  engine::PanelGroup* group = nullptr;

  ModalInput();
  ~ModalInput() override;
  void awake() override;

 private:
  void take_input();
  std::shared_ptr<ModalInput*> alive_;
  engine::Button* pressed_ = nullptr;
};
