#pragma once
// C_Game3: the numbers game. Writes a few different digits on cells, shows them, covers them,
// and takes touches in ascending order; from step 8 two covered cells may swap first.
#include <string>
#include <vector>

#include "engine/engine.h"

class C_Cell;
class ScoreManager;

class C_Game3 : public engine::Component {
 public:
  static C_Game3* Instanse;

  engine::Template itempref;
  C_Cell* mc_Cell = nullptr;
  std::vector<int> ml_TAskID;
  std::vector<C_Cell*> m_Cells;
  int m_Step = 0;
  int m_curentStep = 0;
  int m_MaxStepInRound = 0;
  engine::BoxCollider* m_Block = nullptr;
  engine::Text* m_TextStart = nullptr;
  engine::Text* m_Count = nullptr;
  bool m_First = true;
  ScoreManager* scoreManager = nullptr;

  ~C_Game3() override;
  void awake() override;
  void start() override;
  void update() override;

  // The on-screen back button.
  void Back();
  void f_StartGame();
  engine::Vec3 f_getPos();
  void f_GenerateID(std::vector<int>& list);
  void f_DestroyAll();
  void f_ShowAllCircle();
  void f_Raplace();
  int f_GetCount(int count);
  void f_Click();
  void f_GetItem();
  void f_CreateTask();
  void f_SetCircleActive();

 private:
  engine::Routine c_replace();
  // Touching opens: the blocker goes and the board is written to the log for scripted players.
  void open_touching();
};
