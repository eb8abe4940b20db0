#pragma once
// C_UI: the pair game's HUD. The countdown, the time bar, the loss and the win, the reward a
// win would bring, the total, and the end of every round.
#include "engine/engine.h"

class C_UI : public engine::Component {
 public:
  static C_UI* Instance;
  // Fill lost per second at speed 1: a full bar lasts 200 seconds.
  static constexpr float kDrain = 0.005f;

  engine::Text* m_FCText = nullptr;
  engine::Text* m_SliderText = nullptr;
  engine::Image* m_TTL = nullptr;
  bool m_isTTLStart = false;
  engine::Text* Points = nullptr;
  engine::Text* m_Lose = nullptr;
  engine::Text* m_Win = nullptr;
  engine::Text* m_reward = nullptr;

  ~C_UI() override;
  void awake() override { Instance = this; }
  void update() override { f_TTL(); }

  void f_StartFC();
  void f_TTL();
  void f_StartWin();
  void f_CalculateReward();
  void f_ShowReward();

  bool counting_down() const { return countdown_.running(); }
  // The win or lose text is showing and the panel has not come back yet.
  bool ending() const { return ending_.running(); }

 private:
  engine::Routine c_StartFC();
  engine::Routine c_Lose(engine::Text* Obg);
  void start_ending(engine::Text* Obg);

  engine::RoutineHandle countdown_;
  engine::RoutineHandle ending_;
};
