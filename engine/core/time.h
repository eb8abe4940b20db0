#pragma once
// Frame time: the game clock (capped delta, can be paused), real time and an optional fixed step.
#include <cstdint>

namespace engine {

// Which clock a wait counts on: the game clock stops while the game is paused, real time does not.
enum class Clock { Game, Real };

class Time {
 public:
  // A stall (debugger, window drag) must not teleport animations.
  static constexpr float kMaxDelta = 0.1f;

  // Game time: zero delta and a still clock while paused.
  float delta() const { return delta_; }
  double now() const { return now_; }
  // Real time: the same capped frame steps, never paused.
  float real_delta() const { return real_delta_; }
  double real_now() const { return real_now_; }
  double now(Clock clock) const { return clock == Clock::Game ? now_ : real_now_; }
  // For the log, which stamps lines without reaching the game.
  const double* real_clock() const { return &real_now_; }
  std::uint64_t frame() const { return frame_; }

  // Takes effect from the next frame on: this frame's delta has already been handed out.
  void set_paused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  void set_fixed_step(float step) { fixed_step_ = step; }
  float fixed_step() const { return fixed_step_; }

  // Moves the clocks by one frame; `measured` is the wall time since the last frame.
  void advance(float measured) {
    float d = fixed_step_ > 0 ? fixed_step_ : measured;
    if (d > kMaxDelta) d = kMaxDelta;
    if (d < 0) d = 0;
    real_delta_ = d;
    real_now_ += d;
    delta_ = paused_ ? 0 : d;
    now_ += delta_;
    ++frame_;
  }

 private:
  float delta_ = 0;
  double now_ = 0;
  float real_delta_ = 0;
  double real_now_ = 0;
  std::uint64_t frame_ = 0;
  float fixed_step_ = 0;
  bool paused_ = false;
};

}  // namespace engine
