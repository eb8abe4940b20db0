/*
 * Runs a state machine over named animation states. update() first tries the transitions, then
 * advances the current state's time, samples it and fires the events passed. State changes go
 * through enter(), which resets the time; start() enters the default unless play() came first.
 */
#include "engine/render/animator.h"

#include "engine/core/game.h"

namespace engine {

void Animator::add_state(AnimationState state) {
  if (default_.empty()) default_ = state.name;
  std::string name = state.name;
  states_[name] = std::move(state);
}

bool Animator::get_bool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

AnimationState* Animator::find(const std::string& name) {
  auto it = states_.find(name);
  return it == states_.end() ? nullptr : &it->second;
}

void Animator::play(const std::string& state) { enter(state); }

void Animator::enter(const std::string& name) {
  current_ = name;
  time_ = 0;
  if (AnimationState* s = find(name)) {
    if (s->sample) s->sample(0);
    for (auto& e : s->events)
      if (e.time <= 0 && e.fn) e.fn();
  }
}

void Animator::start() {
  if (current_.empty() && !default_.empty()) enter(default_);
}

void Animator::check_transitions() {
  for (auto& t : transitions_) {
    if (!t.from.empty() && t.from != current_) continue;
    // Without this, a transition from any state would restart its target every frame while its
    // boolean holds.
    if (t.to == current_ && t.from.empty()) continue;
    if (!t.trigger.empty()) {
      auto it = triggers_.find(t.trigger);
      if (it == triggers_.end() || !it->second) continue;
      // Used up here, so one trigger starts one transition.
      it->second = false;
    } else if (!t.boolean.empty()) {
      if (get_bool(t.boolean) != t.when) continue;
    } else {
      continue;
    }
    enter(t.to);
    return;
  }
}

void Animator::update() {
  check_transitions();
  AnimationState* s = find(current_);
  if (!s) return;
  float before = time_;
  time_ += delta_time() * speed;
  float t = time_;
  bool ended = !s->loop && time_ >= s->length;
  if (s->loop && s->length > 0 && time_ >= s->length) {
    for (auto& e : s->events)
      if (e.time > before && e.fn) e.fn();
    // With length 1, time 0.9 and a step of 0.2, events after 0.9 have fired; time becomes 0.1 and
    // before = -1 opens the new round.
    time_ -= s->length;
    before = -1;
    t = time_;
  } else if (ended) {
    t = s->length;
  }
  if (s->sample) s->sample(t);
  // The state may have changed inside the sample or an event; fire only for the one we advanced.
  std::string name = current_;
  for (auto& e : s->events)
    if (e.time > before && e.time <= t && e.time > 0 && e.fn) e.fn();
  // An event may have called play(); its choice then wins over next.
  if (ended && current_ == name && !s->next.empty()) enter(s->next);
}

}  // namespace engine
