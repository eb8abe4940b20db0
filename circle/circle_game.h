#pragma once
// C_Game4: the circle game. Lights a few cells of a fixed board for two seconds, then takes
// touches on the cells that were lit; a touch on another cell shows the solution.
#include <vector>

#include "engine/engine.h"

class C_Cell;
class ScoreManager;

class C_Game4 : public engine::Component {
 public:
  static C_Game4* Instance;

  C_Cell* mc_Cell = nullptr;
  std::vector<C_Cell*> ml_Cell;
  engine::BoxCollider* m_Block = nullptr;
  int m_Step = 0;
  engine::Text* m_StepText = nullptr;
  bool f_Start = true;
  int answerCount = 0;
  int lvlCountItems = 0;
  engine::Animator* ma_Animator = nullptr;
  engine::Text* info = nullptr;
  engine::Text* step = nullptr;
  // The start button; named so because start() is the first-frame hook.
  engine::Button* startBut = nullptr;
  ScoreManager* scoreManager = nullptr;
  // Lit cells already found in this task: a second release on one of them counts nothing.
  std::vector<C_Cell*> ml_Found;

  ~C_Game4() override;
  void awake() override;
  void start() override;
  void update() override;

  // The start button.
  void f_StartBut();
  // The on-screen back button.
  void Back();
  void f_SetText();
  int f_GetCount(int count);
  void f_CreateTask();
  void f_GenerateID();
  void f_SetDeffColor();
  void f_Click();
  void f_GetItem();
  void f_LvlCompleted();
  void f_ShowAll();
  void f_Restore();
};
