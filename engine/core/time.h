#pragma once
// Frame time: the capped delta, the game clock and an optional fixed step.
#include <cstdint>

namespace engine {

class Time {
 public:
  // A stall (debugger, window drag) must not teleport animations.
  static constexpr float kMaxDelta = 0.1f;

  float delta() const { return delta_; }
  double now() const { return now_; }
  const double* clock() const { return &now_; }
  std::uint64_t frame() const { return frame_; }

  void set_fixed_step(float step) { fixed_step_ = step; }
  float fixed_step() const { return fixed_step_; }

  // Moves the clock by one frame; `measured` is the wall time since the last frame.
  void advance(float measured) {
    float d = fixed_step_ > 0 ? fixed_step_ : measured;
    if (d > kMaxDelta) d = kMaxDelta;
    if (d < 0) d = 0;
    delta_ = d;
    now_ += d;
    ++frame_;
  }

 private:
  float delta_ = 0;
  double now_ = 0;
  std::uint64_t frame_ = 0;
  float fixed_step_ = 0;
};

}  // namespace engine
