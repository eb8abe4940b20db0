#pragma once
// C_ButtonType: a menu button's kind and its press animation; C_Enums holds the kinds.
#include "engine/engine.h"

struct C_Enums {
  enum class ButtonType {
    Play1 = 0,
    Play2 = 1,
    Play3 = 2,
    Exit = 3,
    Back = 4,
    Settings = 5,
    iHelp = 6,
    SoundOff = 7,
    VibrateOff = 8,
    GamePanel = 9,
    leaderbord = 10,
    site = 11,
    rate = 12,
    achievment = 13,
    none = 14,
    fifth = 15,
    mem = 16,
    circl = 17,
    para = 18,
    number = 19
  };
};

class C_ButtonType : public engine::Component {
 public:
  C_Enums::ButtonType me_ButtonType = C_Enums::ButtonType::Play1;
  engine::Transform* m_trans = nullptr;
  bool m_isDown = false;
  bool m_isScale = true;
  float m_step = 0.01f;
  float m_minScale = 0.92f;

  void start() override { m_trans = &transform(); }
  void update() override;
  // Starts the press animation and tells the button's kind.
  C_Enums::ButtonType f_StartScale();
};
