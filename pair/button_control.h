#pragma once
// C_ButtonControll: the handlers of the pair scene's buttons: board size, speed, start, back.
#include "engine/engine.h"

class C_ButtonControll : public engine::Component {
 public:
  int x = 3;
  int y = 2;

  // Starts a round; only between rounds, as a second board over the first would never end.
  void f_StartGame();
  void f_SetSpeed(float speed);
  void f_SetTypeOfGame(float i);
  void f_BackToMenu();
  void f_ShowGameUI(engine::SceneObject& trans);
  void f_HideGameUI(engine::SceneObject& trans);
  void f_StartFC();

  // No board, no board on its way and no round ending: the start button may start one.
  static bool between_rounds();
};
