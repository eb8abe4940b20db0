#pragma once
// C_Zatemnenie: a darkening overlay that fades through black, clears away, or darkens into a scene load.
#include <array>

#include "engine/engine.h"

class C_Zatemnenie : public engine::Component {
 public:
  engine::SpriteRenderer* msr_spriterend = nullptr;
  // Change of the overlay's alpha per second; above 0.
  float alfa = 1.5f;
  // Optional: while enabled, picks hit the overlay instead of what lies behind it.
  engine::BoxCollider* ms_BoxColl = nullptr;

  static bool darkEnd;

  // Fades to dark, hides `_curent`, shows `_destination`, fades back.
  void f_zatemnenie(engine::SceneObject* _curent, engine::SceneObject* _destination);
  void f_SetBoxCollOn(bool b);
  // Clears the overlay down to alpha `a`.
  void f_StarScene(float a = 0);
  // Darkens the overlay, then loads build index `index`.
  void f_EndLvl(int index);

 private:
  // A new fade replaces the one running on this overlay, so two fades never fight.
  void run(engine::Routine r, const char* name);
  float alpha() const;
  void add_alpha(float d);

  engine::Routine _zatemnenie(std::array<engine::SceneObject*, 2> objects);
  engine::Routine c_StartScene(float a);
  engine::Routine c_EndScene(int index);

  engine::RoutineHandle running_;
};
