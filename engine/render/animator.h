#pragma once
// An animation controller: states that play timed tracks and events, switched by named
// triggers and booleans.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

struct AnimationState {
  std::string name;
  float length = 1;  // seconds
  bool loop = false;
  // Called every frame with the state's time in seconds.
  std::function<void(float)> sample;
  // Fired once when the state's time passes `time` (each loop again).
  struct Event {
    float time;
    std::function<void()> fn;
  };
  std::vector<Event> events;
  // Where to go when a non-looping state ends (empty: stay on the last frame).
  std::string next;
};

struct AnimationTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::string trigger;  // consumed when taken
  std::string boolean;  // taken while the boolean equals `when`
  bool when = true;
};

class Animator : public Component {
 public:
  void add_state(AnimationState state);
  void add_transition(AnimationTransition t) { transitions_.push_back(std::move(t)); }
  void set_default_state(std::string name) { default_ = std::move(name); }

  void set_trigger(const std::string& name) { triggers_[name] = true; }
  void reset_trigger(const std::string& name) { triggers_[name] = false; }
  void set_bool(const std::string& name, bool value) { bools_[name] = value; }
  bool get_bool(const std::string& name) const;
  // Jumps to a state at once.
  void play(const std::string& state);

  const std::string& state() const { return current_; }
  float state_time() const { return time_; }
  // Seconds the animator advances per second of game time.
  float speed = 1;

  void start() override;
  void update() override;

 private:
  void enter(const std::string& name);
  AnimationState* find(const std::string& name);
  void check_transitions();

  std::map<std::string, AnimationState> states_;
  std::vector<AnimationTransition> transitions_;
  std::map<std::string, bool> triggers_, bools_;
  std::string default_, current_;
  float time_ = 0;
};

}  // namespace engine
