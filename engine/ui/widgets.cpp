/*
 * Turns pointer state into slider drags and button clicks. On pointer down, process() finds the
 * topmost graphic, climbs from it to a slider or button and remembers that in dragging_ or
 * pressed_ until release. A click needs the release to land on the same button. The remembered
 * pointers own nothing, so forget() must be called before a component goes away.
 */
#include "engine/ui/widgets.h"

#include <cmath>

#include "engine/core/game.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Button::awake() {
  if (!target) target = object().get<Image>();
  // set_pressed() puts this colour back on release, so a colour set on the image later is lost
  // unless normal_color is changed too.
  if (target) normal_color = target->color;
}

void Button::set_pressed(bool p) {
  pressed_ = p;
  if (target)
    target->color = p ? Color{normal_color.r * pressed_color.r, normal_color.g * pressed_color.g,
                              normal_color.b * pressed_color.b, normal_color.a}
                      : normal_color;
}

void Button::click() {
  // Handlers may load a scene or remove this button; run a copy.
  auto handlers = on_click_;
  for (auto& fn : handlers) {
    try {
      fn();
    } catch (const std::exception& e) {
      log::error("button " + object().name + ": " + e.what());
    }
  }
}

void Slider::set_value(float v) {
  // Ordering the bounds keeps std::clamp defined even when min_value exceeds max_value.
  v = std::clamp(v, std::min(min_value, max_value), std::max(min_value, max_value));
  if (whole_numbers) v = std::round(v);
  // Listeners hear only real changes, so holding the pointer still stays silent.
  if (v == value_) return;
  value_ = v;
  for (auto& fn : on_change_) fn(value_);
}

void Slider::update() {
  if (fill) {
    fill->fill_method = FillMethod::Horizontal;
    fill->fill_amount = normalized();
  }
}

namespace {

template <class T>
T* find_up(SceneObject* o) {
  // A disabled match is passed over and the climb goes on; the starting object itself is tried
  // first.
  for (; o; o = o->parent())
    if (T* t = o->get<T>(); t && t->is_active_and_enabled()) return t;
  return nullptr;
}

// The topmost graphic under a canvas point that takes pointer hits.
Graphic* hit(Vec2 canvas_point) {
  // Graphics arrive back to front, so the last match is the topmost.
  Graphic* top = nullptr;
  visit_ui([&](const UiVisit& v) {
    if (!v.hittable || !v.graphic->raycast_target) return;
    RectTransform* rt = v.graphic->rect();
    if (rt && rt->contains(canvas_point)) top = v.graphic;
  });
  return top;
}

void slide(Slider& s, Vec2 canvas_point) {
  RectTransform* rt = s.object().get<RectTransform>();
  if (!rt) return;
  Vec3 local = rt->canvas_matrix().inverse().apply({canvas_point.x, canvas_point.y, 0});
  Rect r = rt->local_rect();
  // A slider 200 wide with pivot 0.5 has r.x = -100, so local x 50 gives 150 / 200 = 0.75. Past
  // the ends t stays at 0 or 1.
  float t = r.w > 0 ? clamp01((local.x - r.x) / r.w) : 0;
  s.set_value(lerp(s.min_value, s.max_value, t));
}

}  // namespace

bool UiInput::pointer_over_ui() {
  return hit(Canvas::screen_to_canvas(Game::get().input().pointer_position())) != nullptr;
}

void UiInput::process() {
  Game& g = Game::get();
  Input& in = g.input();
  Vec2 p = Canvas::screen_to_canvas(in.pointer_position());
  if (in.pointer_down()) {
    Graphic* top = hit(p);
    SceneObject* o = top ? &top->object() : nullptr;
    Slider* s = find_up<Slider>(o);
    Button* b = find_up<Button>(o);
    // A slider wins when both are found; one with interactable off lets the button have the press.
    if (s && s->interactable) {
      dragging_ = s;
      slide(*s, p);
    } else if (b && b->interactable) {
      pressed_ = b;
      b->set_pressed(true);
    }
  }
  if (dragging_ && !dragging_->destroyed() && in.pointer_held()) slide(*dragging_, p);
  if (in.pointer_up()) {
    if (dragging_ && !dragging_->destroyed()) slide(*dragging_, p);
    dragging_ = nullptr;
    if (Button* b = pressed_; b && !b->destroyed()) {
      // Cleared before click(), so no stale pointer is left if a handler removes the button.
      pressed_ = nullptr;
      b->set_pressed(false);
      Graphic* top = hit(p);
      if (b->interactable && find_up<Button>(top ? &top->object() : nullptr) == b) b->click();
    }
    pressed_ = nullptr;
  }
}

void UiInput::forget(const Component* c) {
  if (pressed_ == c) pressed_ = nullptr;
  if (dragging_ == c) dragging_ = nullptr;
}

}  // namespace engine
