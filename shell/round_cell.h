#pragma once
// C_Cell: the round board cell of the numbers and circle games: its looks, the circle that
// covers its number, the flags the games set on it, and the jump away from an overlapping cell.
#include "engine/engine.h"
#include "shell/scenes.h"

class C_Cell : public engine::Component {
 public:
  // The overlap rule belongs to the numbers game's scene.
  static constexpr int kNumbersScene = scenes::kNumbers;

  int m_IDl = 0;
  engine::TextLabel* m_Count = nullptr;
  engine::SpritePtr Circle_True;
  engine::SpritePtr Circle_False;
  engine::SpriteRenderer* msr_Renderer = nullptr;
  engine::SpritePtr m_StartColor;
  bool AutoID = false;
  engine::SpritePtr m_DefaultColor;
  bool IsActive = false;
  bool wrong = false;
  bool m_canReplace = true;

  void start() override;
  void update() override;
  void on_trigger_enter(engine::Collider& other) override;

  C_Cell* f_Getitem() { return this; }
  int f_getID() const { return m_IDl; }
  // Shows the light or the dark look, and the start look again a second later.
  void f_SetActive(bool isTrue);
  // On draws the circle over the number, off lets the number show.
  void f_SpriterendererSwitch(bool stance);
  void f_SetText(const std::string& text);
  void SetLaghtDarkCell(bool stance);
  void f_SetDefault();
  void f_Destroy();

  // The sprite renderer of the cell, found now if the first frame has not come yet.
  engine::SpriteRenderer* renderer();

 private:
  // Set by a jump: the next frame looks where the cell landed.
  bool m_Jumped = false;
  engine::Routine c_Press();
  void show(const engine::SpritePtr& sprite);
};
