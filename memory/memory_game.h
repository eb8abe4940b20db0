#pragma once
// C_MainGame2: the memory sequence game. Shows a task picture by picture, then checks the
// player's touches on the nine cells against it.
#include <vector>

#include "engine/engine.h"

class C_MemoryCell;
class ScoreManager;

class C_MainGame2 : public engine::Component {
 public:
  static C_MainGame2* Instanse;

  engine::SpriteRenderer* ms_TaskWindow = nullptr;
  std::vector<engine::SpritePtr> ml_Sprite;
  std::vector<int> ml_TAskID;
  int m_Step = 1;
  int m_curentStep = 0;
  engine::BoxCollider* m_Block = nullptr;
  engine::TextLabel* m_TextStart = nullptr;
  bool startLevel = false;
  ScoreManager* scoreManager = nullptr;

  ~C_MainGame2() override;
  void awake() override;
  void start() override;
  void update() override;

  // Begins a task: sound, step label, a fresh task, then the showing.
  void f_StartGame();
  // The on-screen back button.
  void Back();
  void InvokeLoad();

  void f_Click();
  void f_GetItem();
  void f_GenerateTaskID();

  // The task is being shown (touches are blocked and no other task may start).
  bool showing() const { return show_.running(); }

 private:
  engine::Routine c_StartShowTask();

  C_MemoryCell* mc_Cell = nullptr;
  engine::RoutineHandle show_;
};
