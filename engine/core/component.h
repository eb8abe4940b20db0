#pragma once
// The base of every game class attached to a scene object.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class Scene;
class Scheduler;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  // Hooks the loop calls: on creation, before the first update, every frame, on overlap, on removal.
  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void on_trigger_enter(Collider& /*other*/) {}
  virtual void on_destroy() {}

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }
  // Enabled, not destroyed, and its object active in the hierarchy.
  bool is_active_and_enabled() const;
  bool destroyed() const { return destroyed_; }

  // Starts a routine; it runs at once up to its first wait.
  RoutineHandle start_routine(Routine routine, std::string name = {});
  void stop_routine(RoutineHandle handle);
  void stop_all_routines();
  std::size_t running_routines() const;

  // Calls `fn` once after `delay` seconds, of game time unless asked for real time; `name` is
  // kept for cancelling and logs.
  void invoke(std::string name, float delay, std::function<void()> fn, Clock clock = Clock::Game);
  template <class T>
  void invoke(void (T::*method)(), float delay, std::string name, Clock clock = Clock::Game) {
    T* self = static_cast<T*>(this);
    invoke(
        std::move(name), delay, [self, method] { (self->*method)(); }, clock);
  }
  void cancel_invoke(std::string_view name);
  bool is_invoking(std::string_view name) const;

  // The scheduler of the scene this component's object lives in; none outside a game.
  Scheduler* scheduler() const;

 private:
  friend class Scene;
  friend class SceneObject;
  struct Slot {
    Routine routine;
    std::uint64_t id = 0;
    std::string name;
    bool cancelled = false;
  };

  void run_slot(std::size_t index);
  void tick_routines();
  void sweep_routines();
  void destroy_routines();

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  std::uint64_t order_ = 0;
  std::vector<Slot> routines_;
  int ticking_ = 0;
};

}  // namespace engine
