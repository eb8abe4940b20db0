/*
 * Runs the coroutines a component owns, delayed calls included. Starting one stores it in a slot
 * and resumes it at once; later the per-frame tick resumes those whose wait is over, and a
 * finished one directly resumes the routines waiting for it. Cancelling only marks a slot. Slots
 * are addressed by index while routines run, so the sweep that erases dead ones waits until the
 * ticking_ depth is back to zero.
 */
#include "engine/core/component.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace engine {

// The scene has already let go of the names of these routines.
Component::~Component() { routines_.clear(); }

Scheduler* Component::scheduler() const {
  Scene* scene = object_ ? object_->scene() : nullptr;
  return scene ? &scene->scheduler() : nullptr;
}

Transform& Component::transform() const { return object_->transform; }

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroyed_ && object_ && object_->active_in_hierarchy();
}

RoutineHandle Component::start_routine(Routine routine, std::string name) {
  if (!routine.valid()) return {};
  // Only the object's state is asked here, not enabled_: a disabled component on an active object
  // can still start routines.
  if (destroyed_ || !object_ || !object_->active_in_hierarchy()) {
    log::warning("routine " + name + " not started: object " + (object_ ? object_->name : "?") + " is inactive");
    return {};
  }
  Scheduler* s = scheduler();
  if (!s) {
    log::warning("routine " + name + " not started: object " + object_->name + " is in no scene");
    return {};
  }
  std::uint64_t id = s->routine_started();
  routine.promise().owner = this;
  routines_.push_back({std::move(routine), id, std::move(name), false});
  run_slot(routines_.size() - 1);
  // Started from inside another routine, the depth is not zero, so the sweep is left to the
  // outermost caller.
  if (ticking_ == 0) sweep_routines();
  return {id};
}

void Component::run_slot(std::size_t index) {
  ++ticking_;
  Slot& slot = routines_[index];
  if (!slot.cancelled && !slot.routine.done()) {
    // Clears the wait that has just ended, so only one set during this run counts afterwards.
    slot.routine.promise().wait = WaitKind::None;
    // Resume through a copy of the handle: resuming may push new slots and move this one.
    auto handle = std::coroutine_handle<Routine::promise_type>::from_promise(slot.routine.promise());
    handle.resume();
  }
  --ticking_;
  // Looked up again because the resumed code may have grown the vector, leaving the earlier
  // reference dangling. The index still holds, as no sweep runs at this depth.
  Slot& after = routines_[index];
  if (!after.routine.done()) return;
  after.cancelled = true;
  std::uint64_t finished = after.id;
  if (Scheduler* s = scheduler()) s->routine_ended(finished);
  // A routine waiting for this one goes on in the same frame, as if the wait were a call.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    Slot& s = routines_[i];
    if (s.cancelled || s.routine.done()) continue;
    const auto& p = s.routine.promise();
    // If A waits for routine 7 and 7 ends here, A resumes now; should A end too, the nested call
    // wakes A's own waiters.
    if (p.wait == WaitKind::Routine && p.wait_for == finished) run_slot(i);
  }
}

void Component::tick_routines() {
  const Scheduler* scheduler_now = scheduler();
  if (!scheduler_now) return;
  ++ticking_;
  // Routines started during this pass lie beyond n; they have already run to their first wait and
  // are next checked on the following tick.
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
    Slot& slot = routines_[i];
    if (slot.cancelled || slot.routine.done()) continue;
    if (!routine_due(slot.routine.promise(), *scheduler_now)) continue;
    run_slot(i);
  }
  --ticking_;
  if (ticking_ == 0) sweep_routines();
}

void Component::sweep_routines() {
  Scheduler* sched = scheduler();
  auto dead = [&](Slot& s) {
    if (s.cancelled || s.routine.done()) {
      // A routine stopped or finished earlier was already reported, so the scheduler can be told
      // of the same id twice.
      if (sched) sched->routine_ended(s.id);
      return true;
    }
    return false;
  };
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), dead), routines_.end());
}

void Component::destroy_routines() {
  if (Scheduler* sched = scheduler())
    for (Slot& s : routines_) sched->routine_ended(s.id);
  routines_.clear();
}

void Component::stop_routine(RoutineHandle handle) {
  for (Slot& s : routines_)
    if (s.id == handle.id) {
      // The slot stays in place because the routine may be stopping itself, or another one further
      // up the call stack. Unlike finishing, stopping resumes no waiters here.
      s.cancelled = true;
      if (Scheduler* sched = scheduler()) sched->routine_ended(s.id);
    }
  if (ticking_ == 0) sweep_routines();
}

void Component::stop_all_routines() {
  for (Slot& s : routines_) {
    s.cancelled = true;
    if (Scheduler* sched = scheduler()) sched->routine_ended(s.id);
  }
  if (ticking_ == 0) sweep_routines();
}

std::size_t Component::running_routines() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                [](const Slot& s) { return !s.cancelled && !s.routine.done(); }));
}

namespace {
// A delayed call is a tiny routine; the function is copied into the routine's frame.
Routine delayed_call(Seconds delay, std::function<void()> fn) {
  co_await delay;
  fn();
}
}  // namespace

void Component::invoke(std::string name, float delay, std::function<void()> fn, Clock clock) {
  // A name already in use is not replaced: two calls under one name both run, and cancelling that
  // name stops both.
  start_routine(delayed_call(Seconds{delay, clock}, std::move(fn)), "invoke:" + name);
}

void Component::cancel_invoke(std::string_view name) {
  // The prefix keeps delayed calls apart from other routines: cancelling "spawn" leaves a routine
  // started with the plain name "spawn" running.
  std::string key = "invoke:" + std::string(name);
  for (Slot& s : routines_)
    if (s.name == key) {
      s.cancelled = true;
      if (Scheduler* sched = scheduler()) sched->routine_ended(s.id);
    }
  if (ticking_ == 0) sweep_routines();
}

bool Component::is_invoking(std::string_view name) const {
  std::string key = "invoke:" + std::string(name);
  return std::any_of(routines_.begin(), routines_.end(),
                     [&](const Slot& s) { return s.name == key && !s.cancelled && !s.routine.done(); });
}

}  // namespace engine
