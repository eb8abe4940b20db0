#include "shell/button_type.h"

using namespace engine;

C_Enums::ButtonType C_ButtonType::f_StartScale() {
  m_isDown = true;
  m_isScale = true;
  return me_ButtonType;
}

void C_ButtonType::update() {
  if (!m_isDown || !m_trans) return;
  // A fixed step per frame: the press takes the same number of frames at any frame rate.
  Vec3& s = m_trans->local_scale;
  if (m_isScale && s.x > m_minScale)
    s = {s.x - m_step, s.y - m_step, 1};
  else if (m_isScale && s.x < m_minScale)
    m_isScale = false;
  if (!m_isScale && s.x < 1)
    s = {s.x + m_step, s.y + m_step, 1};
  else if (!m_isScale && s.x >= 1)
    m_isDown = false;
}
