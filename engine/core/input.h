#pragma once
// Pointer and back key as the game sees them in one frame.
#include "engine/core/math.h"

namespace engine {

class Input {
 public:
  // Pointer went down / up during this frame; positions in screen pixels, origin bottom-left.
  bool pointer_down() const { return down_; }
  bool pointer_up() const { return up_; }
  bool pointer_held() const { return held_; }
  Vec2 pointer_position() const { return position_; }
  bool back_down() const { return back_; }

  // Fed by the backends and by scripted runs, before the frame's updates.
  void begin_frame() { down_ = up_ = back_ = false; }
  void press(Vec2 screen) {
    position_ = screen;
    down_ = true;
    held_ = true;
  }
  void release(Vec2 screen) {
    position_ = screen;
    up_ = true;
    held_ = false;
  }
  void move(Vec2 screen) { position_ = screen; }
  void press_back() { back_ = true; }

 private:
  bool down_ = false, up_ = false, held_ = false, back_ = false;
  Vec2 position_;
};

}  // namespace engine
