#pragma once
// C_MemoryCell: one touchable cell of the memory board; flashes its right or wrong colour.
#include "engine/engine.h"

class C_MemoryCell : public engine::Component {
 public:
  int m_IDl = 0;
  engine::Color trueColor{0.25f, 0.9f, 0.45f, 1};
  engine::Color falseColor{1, 0.3f, 0.3f, 1};

  void start() override;

  int f_getID() const { return m_IDl; }
  C_MemoryCell* f_Getitem() { return this; }
  // Shows the right (true) or wrong (false) colour for one second.
  void f_SetActive(bool isTrue);

  engine::SpriteRenderer* renderer() const { return msr_Renderer; }
  engine::Color start_color() const { return m_StartColor; }

 private:
  engine::Routine c_Press();
  void find_renderer();

  engine::SpriteRenderer* msr_Renderer = nullptr;
  engine::Color m_StartColor;
};
