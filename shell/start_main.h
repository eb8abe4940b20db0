#pragma once
// C_StartMain: the menu's input controller (back key, picks by tag, button kinds, level
// objects), its opening animation and leaderboard panel; and the settings shortcuts every
// scene may use.
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "shell/button_type.h"

class C_StartMain : public engine::Component {
 public:
  static C_StartMain* Instance;
  // Picks reach this far from the camera.
  static constexpr float kPickDistance = 50;
  static constexpr const char* kStoreSearch = "market://search?q=pub:Vorlinde+Games";
  static constexpr const char* kStoreRate = "market://details?id=com.Vorlinde.Mindquarry";
  static constexpr const char* kOtherGame = "market://details?id=com.Vorlinde.Stackory";

  engine::Ray m_Ray;
  engine::RayHit m_RayCastHit;
  C_Enums::ButtonType me_ButType = C_Enums::ButtonType::Play1;
  // The thirteen pieces of the opening animation, by role.
  std::vector<engine::Transform*> ml_Menu;
  engine::AnimationCurve manCurve;
  // The leaderboard panel's labels; each carries a box collider.
  std::vector<engine::TextLabel*> ml_AchivButton;
  bool isLeaderBoardPanelActive = false;

  ~C_StartMain() override {
    if (Instance == this) Instance = nullptr;
  }
  void awake() override { Instance = this; }
  void start() override;
  void update() override { f_Click(); }

  void f_Click();
  void f_StartAnimate();
  void f_ButtonsClick(C_Enums::ButtonType _bType);
  void f_ShowLeaderPanel(bool isActive);
  engine::Routine c_LoadLvl(int lvl);

  // Settings shortcuts; an absent key reads as -1.
  static int f_SetKey(std::string_view _key, int _value);
  static int f_GetKey(std::string_view _key);
  static float f_SetKeyF(std::string_view _key, float _value);
  static float f_GetKeyF(std::string_view _key);

 private:
  engine::Routine c_StartAnamatte();
  engine::Routine c_ShowLeader();
  engine::Routine c_HideLeader();
  void pick();
  void set_labels(float alpha);
  void set_label_colliders(bool on);

  // How far the leaderboard panel has faded in, 0..1; one fade runs at a time.
  float leader_shown_ = 0;
  engine::RoutineHandle leader_fade_;
};
