/*
 * Turns each co_await in a routine into a wait condition stored in its promise, which routine_due
 * later checks against the scheduler. Nothing here resumes a coroutine; a result of true from
 * await_transform means it goes on without suspending.
 */
#include "engine/core/routine.h"

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game.h"
#include "engine/core/log.h"

namespace engine {

bool RoutineHandle::running() const {
  // Id 0 names no routine, and the game is asked for only once it is known to exist.
  return id != 0 && Game::exists() && Game::get().scene().scheduler().routine_running(id);
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrown only to sort it by type. Once this returns the coroutine reaches its final suspend,
    // so the error ends this routine and does not reach the code that resumed it.
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("routine stopped: ") + e.what());
  } catch (...) {
    log::error("routine stopped by an unknown error");
  }
}

Routine::Suspend Routine::promise_type::await_transform(NextFrame) {
  Scheduler* s = owner ? owner->scheduler() : nullptr;
  if (!s) return {true};
  wait = WaitKind::Deadline;
  deadline = s->next_frame();
  return {false};
}

Routine::Suspend Routine::promise_type::await_transform(Seconds secs) {
  Scheduler* s = owner ? owner->scheduler() : nullptr;
  if (!s) return {true};
  wait = WaitKind::Deadline;
  deadline = s->after(static_cast<double>(secs.value), secs.clock);
  return {false};
}

Routine::Suspend Routine::promise_type::await_transform(Routine child) {
  if (!owner) return {true};
  RoutineHandle h = owner->start_routine(std::move(child));
  return await_transform(h);
}

Routine::Suspend Routine::promise_type::await_transform(RoutineHandle other) {
  Scheduler* s = owner ? owner->scheduler() : nullptr;
  // A routine that has already ended is not waited for.
  if (!s || !s->routine_running(other.id)) return {true};
  wait = WaitKind::Routine;
  wait_for = other.id;
  return {false};
}

bool routine_due(const Routine::promise_type& p, const Scheduler& scheduler) {
  switch (p.wait) {
    case WaitKind::None:
      return true;
    case WaitKind::Deadline:
      return scheduler.due(p.deadline);
    case WaitKind::Routine:
      return !scheduler.routine_running(p.wait_for);
  }
  return true;
}

}  // namespace engine
