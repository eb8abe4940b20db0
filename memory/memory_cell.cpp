#include "memory/memory_cell.h"

using namespace engine;

void C_MemoryCell::find_renderer() {
  msr_Renderer = object().get<SpriteRenderer>();
  if (msr_Renderer) m_StartColor = msr_Renderer->color;
}

void C_MemoryCell::start() { find_renderer(); }

void C_MemoryCell::f_SetActive(bool isTrue) {
  // A touch may in principle arrive before the cell's first frame.
  if (!msr_Renderer) find_renderer();
  if (!msr_Renderer) {
    log::error("C_MemoryCell " + std::to_string(m_IDl) + ": no sprite renderer");
    return;
  }
  msr_Renderer->color = isTrue ? trueColor : falseColor;
  start_routine(c_Press(), "c_Press");
}

Routine C_MemoryCell::c_Press() {
  co_await seconds(1);
  // A second touch within the second starts its own routine; whichever ends first restores.
  msr_Renderer->color = m_StartColor;
}
