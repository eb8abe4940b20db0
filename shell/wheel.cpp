/*
 * Turns a wheel of selectable parts, lighting the one in front and dimming the rest. Choosing a
 * part takes two calls: SetIndex dims the old part and stores the new index, then f_RotateCircle
 * turns the wheel, and c_Rotate lights the new part on arrival. While isRotate is set the touch
 * areas stop pulsing and a further rotation is ignored.
 */
#include "shell/wheel.h"

#include <stdexcept>

#include "shell/main_menu.h"
#include "shell/sound.h"

using namespace engine;

C_Circle* C_Circle::Instance = nullptr;

namespace {
constexpr Color kHidden{1, 1, 1, 0};
}

void WheelPart::Init(C_Circle& _Circle) {
  // Must be set first: SetDisactveLabel reads the dimmed colour and the title text through this
  // pointer.
  c_Circle = &_Circle;
  if (holoBack) holoBack->color = kHidden;
  SetDisactveLabel();
}

void WheelPart::SetBlink() {
  if (blinkUp) {
    alfaColor += delta_time();
    if (touchZone) touchZone->color = {1, 1, 1, alfaColor};
    if (alfaColor >= 1) blinkUp = false;
  } else {
    alfaColor -= delta_time();
    if (touchZone) touchZone->color = {1, 1, 1, alfaColor};
    if (alfaColor <= 0) blinkUp = true;
  }
}

void WheelPart::SetActiveLabel() {
  if (itemName) itemName->color = c_Circle->activeColor;
  if (holoBack) holoBack->color = colors::white;
  if (Text* t = c_Circle->m_Title) {
    t->text = title;
    t->color = c_Circle->activeColor;
  }
}

void WheelPart::SetDisactveLabel() {
  if (itemName) itemName->color = c_Circle->disactiveColor;
  if (holoBack) holoBack->color = kHidden;
  // The name fades with its part; the next part's name comes when the wheel arrives.
  if (Text* t = c_Circle->m_Title; t && t->text == title) t->color = c_Circle->disactiveColor;
}

void C_Circle::awake() {
  Instance = this;
  for (WheelPart& p : wheelParts) p.Init(*this);
  // indexActive starts at 0, so this part matches it; at() throws if the wheel has no parts.
  wheelParts.at(0).SetActiveLabel();
}

void C_Circle::update() {
  if (isRotate) return;
  for (WheelPart& p : wheelParts) p.SetBlink();
}

void C_Circle::SetIndex(int index) {
  wheelParts.at(static_cast<std::size_t>(indexActive)).SetDisactveLabel();
  indexActive = index;
}

void C_Circle::f_RotateCircle(float angle) {
  if (isRotate) return;
  start_routine(c_Rotate(angle), "c_Rotate");
}

void C_Circle::StartLevel() {
  if (!mainMenu_New) throw std::logic_error("the wheel has no menu to start a game");
  mainMenu_New->LoadLevel(indexActive);
}

Routine C_Circle::c_Rotate(float angle) {
  isRotate = true;
  endAngle_ = angle;
  log::info(std::to_string(endAngle_));
  log::info(std::to_string(curentAngle));
  log::info(approximately(curentAngle, endAngle_) ? "True" : "False");
  while (true) {
    // Tested before moving, so arrival is noticed one pass after the last move. A turn from 0 to
    // 288 takes 1.44 s at 200 degrees a second; a wheel already at the target still plays the
    // sound and lights its part.
    if (approximately(curentAngle, endAngle_)) {
      isRotate = false;
      C_Sound::Instance->f_PlayAudioAtPoint(indexActive);
      wheelParts.at(static_cast<std::size_t>(indexActive)).SetActiveLabel();
      co_await next_frame();
      co_return;
    }
    // Straight from the present value to the target, not by the shorter arc.
    curentAngle = move_towards(curentAngle, endAngle_, kDegreesPerSecond * delta_time());
    if (m_Circle) m_Circle->rotation = curentAngle;
    co_await next_frame();
  }
}
