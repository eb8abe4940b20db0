#pragma once
// C_Circle: the menu's wheel of five games, and WheelPart, one game on it.
#include <string>
#include <vector>

#include "engine/engine.h"

class C_Circle;
class MainMenu_new;

struct WheelPart {
  // The part's highlight: shown while the part is in front.
  engine::Image* holoBack = nullptr;
  // The part's touch area; blinks while the wheel stands still.
  engine::Image* touchZone = nullptr;
  // The game's picture, lit or dimmed.
  engine::Image* itemName = nullptr;
  C_Circle* c_Circle = nullptr;
  bool blinkUp = false;
  float alfaColor = 1;
  // The game's name, shown under the wheel while the part is lit.
  std::string title;

  void Init(C_Circle& _Circle);
  void SetBlink();
  void SetActiveLabel();
  void SetDisactveLabel();
};

class C_Circle : public engine::Component {
 public:
  static constexpr float kDegreesPerSecond = 200;
  static C_Circle* Instance;

  engine::RectTransform* m_Circle = nullptr;
  bool isRotate = false;
  std::vector<WheelPart> wheelParts;
  float curentAngle = 0;
  engine::Color activeColor = engine::colors::white;
  engine::Color disactiveColor{0.55f, 0.62f, 0.8f, 0.55f};
  int indexActive = 0;
  MainMenu_new* mainMenu_New = nullptr;
  // Shows the lit game's name; optional.
  engine::Text* m_Title = nullptr;

  ~C_Circle() override {
    if (Instance == this) Instance = nullptr;
  }
  void awake() override;
  void update() override;

  void SetIndex(int index);
  void f_RotateCircle(float angle);
  void StartLevel();

  float endAngle() const { return endAngle_; }

 private:
  engine::Routine c_Rotate(float angle);
  float endAngle_ = 0;
};
