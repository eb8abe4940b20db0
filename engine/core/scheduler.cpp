/*
 * Turns waits into deadlines that hold a time and the frame they were set in, and keeps the timed
 * removals until they are due or another scheduler takes them over.
 */
#include "engine/core/scheduler.h"

#include <limits>

namespace engine {

namespace {
// Small slack so that a wait of N fixed steps is not one frame late through rounding.
constexpr double kSlack = 1e-6;
}  // namespace

Deadline Scheduler::after(double seconds, Clock clock) const {
  return {clock, time_.now(clock) + seconds, time_.frame()};
}

Deadline Scheduler::next_frame() const {
  // Minus infinity is always reached, so the frame number alone decides.
  return {Clock::Real, -std::numeric_limits<double>::infinity(), time_.frame()};
}

bool Scheduler::due(const Deadline& d) const {
  // A wait of 0 seconds set in frame 10 is first due in frame 11.
  return time_.frame() > d.set_frame && time_.now(d.clock) + kSlack >= d.at;
}

void Scheduler::remove_later(std::uint64_t object_id, double seconds) {
  removals_.push_back({object_id, after(seconds, Clock::Game)});
}

std::vector<std::uint64_t> Scheduler::take_due_removals() {
  std::vector<std::uint64_t> out;
  std::vector<Removal> waiting;
  for (const Removal& r : removals_) {
    if (due(r.deadline))
      out.push_back(r.object_id);
    else
      waiting.push_back(r);
  }
  removals_ = std::move(waiting);
  return out;
}

void Scheduler::take_removals(Scheduler& other, const std::function<bool(std::uint64_t)>& keep) {
  for (const Removal& r : other.removals_)
    if (keep(r.object_id)) removals_.push_back(r);
  // Entries that `keep` turned down are dropped as well.
  other.removals_.clear();
}

std::uint64_t Scheduler::routine_started() {
  std::uint64_t id = ++routine_ids_;
  live_routines_.insert(id);
  return id;
}

}  // namespace engine
