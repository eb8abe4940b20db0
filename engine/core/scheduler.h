#pragma once
// One rule for everything that waits: routine waits, delayed calls (routines too) and timed removals.
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "engine/core/time.h"

namespace engine {

// A point a wait runs to: a time on one clock, and never the frame the wait was set in.
struct Deadline {
  Clock clock = Clock::Game;
  double at = 0;
  std::uint64_t set_frame = 0;
};

class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  Deadline after(double seconds, Clock clock = Clock::Game) const;
  Deadline next_frame() const;
  bool due(const Deadline& d) const;

  // Objects to remove once their deadline is due, by id (the object may be gone by then).
  void remove_later(std::uint64_t object_id, double seconds);
  // Hands out the objects whose removal is due, and forgets those entries.
  std::vector<std::uint64_t> take_due_removals();
  // Moves the pending removals of the objects `keep` accepts from `other` to this scheduler.
  void take_removals(Scheduler& other, const std::function<bool(std::uint64_t)>& keep);
  std::size_t pending_removals() const { return removals_.size(); }

  // Names of running routines, so that a handle can be asked after its routine ended.
  std::uint64_t routine_started();
  void routine_ended(std::uint64_t id) { live_routines_.erase(id); }
  bool routine_running(std::uint64_t id) const { return live_routines_.count(id) != 0; }
  // A routine moving here from another scene keeps its name; new names follow on from `other`'s.
  void adopt_routine(std::uint64_t id) { live_routines_.insert(id); }
  void continue_ids(const Scheduler& other) { routine_ids_ = other.routine_ids_; }

 private:
  struct Removal {
    std::uint64_t object_id;
    Deadline deadline;
  };
  const Time& time_;
  std::vector<Removal> removals_;
  std::uint64_t routine_ids_ = 0;
  std::unordered_set<std::uint64_t> live_routines_;
};

}  // namespace engine
