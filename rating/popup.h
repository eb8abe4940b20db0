#pragma once
// Popup: one UI pop-up with its question, store addresses and slide in and out.
#include <string>

#include "engine/engine.h"
#include "rating/popup_data.h"

class Popup : public engine::Component {
 public:
  PopupData data;
  engine::Text* RateText = nullptr;
  std::string GoogleUrl;
  std::string AppleUrl;

  static constexpr float kSlideStep = 50;    // UI units per frame
  static constexpr float kScaleStep = 0.3f;  // per frame

  void Init(float topY, Lang lang);
  void ShowPopup();
  void HidePopup();
  void Rate();

  // Shown, or on its way in.
  bool in_view() const;

 private:
  engine::Routine Move();
  void start_move();

  engine::RoutineHandle move_;
};
