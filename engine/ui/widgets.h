#pragma once
// Interactive UI: panel groups, buttons and sliders.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Image;

// Fades and blocks a whole panel: alpha multiplies everything below it.
class PanelGroup : public Component {
 public:
  float alpha = 1;
  bool blocks_pointer = true;
  bool interactable = true;
};

class Button : public Component {
 public:
  bool interactable = true;
  Color normal_color = colors::white;
  Color pressed_color{0.78f, 0.78f, 0.78f, 1};
  // Tinted while pressed; the image on the same object when unset.
  Image* target = nullptr;

  void add_listener(std::function<void()> fn) { on_click_.push_back(std::move(fn)); }
  void clear_listeners() { on_click_.clear(); }
  // What a release over the pressed button does.
  void click();
  bool pressed() const { return pressed_; }

  void awake() override;

 private:
  friend class UiInput;
  void set_pressed(bool p);
  std::vector<std::function<void()>> on_click_;
  bool pressed_ = false;
};

// A horizontal slider over its rectangle; the value follows the pointer while held.
class Slider : public Component {
 public:
  float min_value = 0, max_value = 1;
  bool whole_numbers = false;
  bool interactable = true;
  // The fill image shows the value (horizontal fill).
  Image* fill = nullptr;

  float value() const { return value_; }
  void set_value(float v);
  void add_listener(std::function<void(float)> fn) { on_change_.push_back(std::move(fn)); }
  float normalized() const { return max_value > min_value ? (value_ - min_value) / (max_value - min_value) : 0; }

  void update() override;

 private:
  friend class UiInput;
  float value_ = 0;
  std::vector<std::function<void(float)>> on_change_;
};

// Routes the pointer to the topmost button or slider under it, once per frame.
class UiInput {
 public:
  void process();
  // Something that takes pointer hits lies under the pointer.
  static bool pointer_over_ui();
  // A removed button or slider is dropped before it could be touched again.
  void forget(const Component* c);

 private:
  Button* pressed_ = nullptr;
  Slider* dragging_ = nullptr;
};

}  // namespace engine
