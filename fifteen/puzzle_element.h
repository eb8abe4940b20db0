#pragma once
// C_PuzzleElement: the component on every fifteen tile; shrinks while selected, grows back after.
#include "engine/engine.h"

class C_PuzzleElement : public engine::Component {
 public:
  engine::SpritePtr sprite;
  engine::ParticleSystem* m_ps = nullptr;
  float deg = 0;
  int speed = 0;
  bool IsBox = true;
  bool rotate = false;
  // Set while the tile flies into the empty slot: a flying tile takes no second move.
  bool m_InFlight = false;

  bool IsBlock() const { return isBlock_; }
  void IsBlock(bool value) { isBlock_ = value; }

  void start() override { speed = 3; }

  // Shrinks the tile toward nothing and draws it above the others.
  void f_Select();
  // Grows the tile back to full size.
  void f_UnSelect();
  engine::Routine c_Scele(bool type);

  // Snaps to full size; nothing when held at its size.
  C_PuzzleElement* f_ScaleUp();
  // One step of following the pointer.
  void f_Move();
  void Sprite();
  void f_psSetCenter(engine::Vec3 center);

 private:
  // Starts a scale routine in place of the one running: a shrink and a grow started in the
  // same frame would otherwise pull against each other for ever.
  void scale_to(bool type);

  bool m_SetInTrue = false;
  bool isBlock_ = false;
  engine::RoutineHandle scaling_;
};

// Flies `tile` to `position` (a tenth of the way per sixtieth of a second, snapping within 0.1),
// then unselects it. While it flies it refuses to move again.
engine::Routine fly_tile(C_PuzzleElement* tile, engine::Vec3 position);
