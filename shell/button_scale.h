#pragma once
// buttonScale: shrinks a button while it is pressed, or briefly on a click.
#include "engine/engine.h"

class buttonScale : public engine::Component {
 public:
  static constexpr float kPressed = 0.93f;
  static constexpr float kClickHold = 0.13f;

  void start() override { set_scale({1, 1, 1}); }
  buttonScale& f_ButtonDown();
  void f_buttonUp();
  // A short shrink and restore.
  void buttonClick();

  engine::Vec3 scale() const;

 private:
  engine::Routine presScele();
  // UI buttons scale their rectangle; world ones their transform.
  void set_scale(engine::Vec3 s);
};
