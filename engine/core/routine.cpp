#include "engine/core/routine.h"

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game.h"
#include "engine/core/log.h"

namespace engine {

bool RoutineHandle::running() const { return id != 0 && Game::exists() && Game::get().routine_running(id); }

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("routine stopped: ") + e.what());
  } catch (...) {
    log::error("routine stopped by an unknown error");
  }
}

Routine::Suspend Routine::promise_type::await_transform(NextFrame) {
  wait = WaitKind::NextFrame;
  wait_frame = Game::get().time().frame();
  return {false};
}

Routine::Suspend Routine::promise_type::await_transform(Seconds s) {
  Time& t = Game::get().time();
  wait = WaitKind::Seconds;
  wait_frame = t.frame();
  wake_time = t.now() + static_cast<double>(s.value);
  return {false};
}

Routine::Suspend Routine::promise_type::await_transform(Routine child) {
  if (!owner) return {true};
  RoutineHandle h = owner->start_routine(std::move(child));
  return await_transform(h);
}

Routine::Suspend Routine::promise_type::await_transform(RoutineHandle other) {
  if (!other.running()) return {true};
  wait = WaitKind::Routine;
  wait_for = other.id;
  wait_frame = Game::get().time().frame();
  return {false};
}

bool routine_due(const Routine::promise_type& p) {
  const Game& g = Game::get();
  Time& t = const_cast<Game&>(g).time();
  switch (p.wait) {
    case WaitKind::None:
      return true;
    case WaitKind::NextFrame:
      return t.frame() > p.wait_frame;
    case WaitKind::Seconds:
      // Small slack so that a wait of N fixed steps is not one frame late through rounding.
      return t.frame() > p.wait_frame && t.now() + 1e-6 >= p.wake_time;
    case WaitKind::Routine:
      return !g.routine_running(p.wait_for);
  }
  return true;
}

}  // namespace engine
