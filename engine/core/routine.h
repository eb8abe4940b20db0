#pragma once
// Timed routines: C++20 coroutines owned by a component, resumed by the game loop.
#include <coroutine>
#include <cstdint>
#include <utility>

#include "engine/core/scheduler.h"

namespace engine {

class Component;

struct NextFrame {};
struct Seconds {
  float value;
  Clock clock = Clock::Game;
};
// Counts frames, not time: goes on while the game is paused, as updates do.
inline NextFrame next_frame() { return {}; }
// Waits on the game clock: holds while the game is paused.
inline Seconds seconds(float s) { return {s, Clock::Game}; }
// Waits on real time: goes on while the game is paused (an advert's own close control).
inline Seconds real_seconds(float s) { return {s, Clock::Real}; }

// Names a started routine; stays safe to ask after the routine has ended.
struct RoutineHandle {
  std::uint64_t id = 0;
  bool running() const;
};

enum class WaitKind { None, Deadline, Routine };

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct Suspend {
    bool ready;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    Deadline deadline;
    std::uint64_t wait_for = 0;
    Component* owner = nullptr;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    Suspend await_transform(NextFrame);
    Suspend await_transform(Seconds s);
    // Starts the child on the same owner and waits until it ends.
    Suspend await_transform(Routine child);
    Suspend await_transform(RoutineHandle other);
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  promise_type& promise() const { return handle_.promise(); }
  void resume() { handle_.resume(); }
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

 private:
  Handle handle_;
};

// True when a routine waiting with this promise may go on in the present frame.
bool routine_due(const Routine::promise_type& p, const Scheduler& scheduler);

}  // namespace engine
