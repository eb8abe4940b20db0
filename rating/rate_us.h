#pragma once
// CB_RateUs: the world window that asks for a store rating once the game has been started often
// enough; it counts launches, speaks the device language, and takes star, rate and exit touches.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "rating/enums.h"
#include "rating/rate_us_lang.h"

namespace BrelLibrary {

class CB_RateUs : public engine::Component {
 public:
  static CB_RateUs* Instance;

  std::string AppPackageName;
  int ShowCount = 5;
  std::vector<CB_RateUsLang> ml_Ratelang;
  // Stars left to right, each named by its number from 1.
  std::vector<engine::SceneObject*> ml_ListStars;
  // The window's button colliders; the one at index 1 is off while the window slides in.
  std::vector<engine::BoxCollider*> ml_buttonList;
  static constexpr const char* k_Rate = "RateUs";
  static constexpr const char* k_RateButton = "RateButton";
  engine::ClipPtr m_AudioClip;
  engine::TextLabel* mt_Label0 = nullptr;
  engine::TextLabel* mt_Label1 = nullptr;
  engine::SceneObject* buttonRate = nullptr;
  bool m_buttonRateIsPress = false;
  engine::Vec3 startPos;
  bool goRate = false;

  static constexpr float kShownY = 12.9f;
  static constexpr float kSlideSpeed = 10;  // units per second
  static constexpr float kPickDistance = 50;

  ~CB_RateUs() override;
  void awake() override;
  void update() override { f_Click(); }

  Enums::Local me_Locale() const { return locale; }
  void me_Locale(Enums::Local l) { locale = l; }

  void f_Init(Enums::Local local);
  void f_Init();
  void f_ShowAtempt();
  void f_ShowRateWin();
  void f_SetActiveStar(int index);

  static void f_setStartRateCount();
  static void f_IsRate();
  static int f_GetKey(const std::string& key);
  static int f_SetKey(const std::string& key, int value);
  static Enums::Local f_GetLang();

  // On its way in or shown: the rest of the screen must not take touches meanwhile.
  bool in_view() const;

 private:
  void f_setLocalization();
  void f_Click();
  void f_CloseRateWindow();
  engine::Routine _SetRateWindow();

  Enums::Local locale = Enums::Local::RUS;
  engine::SceneObject* pressed_ = nullptr;
  engine::RoutineHandle slide_;
};

}  // namespace BrelLibrary
