/*
 * Places the object once, at start, from the world position of the view's bottom-left corner.
 */
#include "shell/border.h"

#include <cmath>
#include <stdexcept>

using namespace engine;

void c_border::start() {
  Camera* cam = Camera::main();
  if (!cam) throw std::logic_error("c_border needs a main camera");
  if (!delta) throw std::logic_error("c_border on " + object().name + " has no delta object");
  Vec3 p = cam->screen_to_world({0, 0});
  m_left = p.x;
  // Mirroring the left edge is right only for a camera centred on x = 0.
  m_right = -p.x;
  Transform& t = transform();
  Vec3 own = t.position();
  // Measured before the object moves: a 0.9 gap and a left edge at -5 give -5.9.
  deltaX = std::fabs(own.x - delta->transform.position().x);
  Vec3 pos{me_side == borderSide::left ? m_left : m_right, own.y, own.z};
  if (me_side == borderSide::center) pos = {p.x, p.y, own.z};
  if (me_side == borderSide::leftOffScene) pos = {m_left - deltaX, own.y, own.z};
  if (me_side == borderSide::rightOffScene) pos = {m_right + deltaX, own.y, own.z};
  t.set_position(pos);
}
