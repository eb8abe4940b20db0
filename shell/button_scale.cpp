/*
 * Scales a button at once for a held press, or through a short coroutine for a click.
 */
#include "shell/button_scale.h"

using namespace engine;

buttonScale& buttonScale::f_ButtonDown() {
  set_scale({kPressed, kPressed, kPressed});
  return *this;
}

void buttonScale::f_buttonUp() { set_scale({1, 1, 1}); }

void buttonScale::buttonClick() { start_routine(presScele(), "presScele"); }

Routine buttonScale::presScele() {
  set_scale({kPressed, kPressed, 1});
  co_await seconds(kClickHold);
  set_scale({1, 1, 1});
}

// Reads from where set_scale writes. A rectangle keeps no depth, so z is 1 there even after
// f_ButtonDown.
Vec3 buttonScale::scale() const {
  if (auto* rt = object().get<RectTransform>()) return {rt->scale.x, rt->scale.y, 1};
  return transform().local_scale;
}

void buttonScale::set_scale(Vec3 s) {
  if (auto* rt = object().get<RectTransform>())
    rt->scale = {s.x, s.y};
  else
    transform().local_scale = s;
}
