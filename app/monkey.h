#pragma once
// Random play for soaks: touches, drags and back keys at a steady rate of game time, mostly on
// the scene's own controls, with a periodic record of what the game holds alive.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Game;
class Scene;
}  // namespace engine

// What a scene holds alive right now.
struct LiveCounts {
  std::size_t objects = 0;
  std::size_t components = 0;
  std::size_t routines = 0;
};
LiveCounts count_live(const engine::Scene& scene);

// The process's peak resident memory in KiB; 0 where the system does not say.
long peak_memory_kib();

struct MonkeyDef {
  double actions_per_second = 4;
  // How often a line with the live counts and peak memory goes to the log; 0 for never.
  double report_every = 60;
};

struct MonkeySample {
  double time;
  std::string scene;
  LiveCounts live;
  long peak_kib;
};

class Monkey {
 public:
  explicit Monkey(std::uint64_t seed, MonkeyDef def = {});
  void attach(engine::Game& game);
  // Logs the counts now, as the periodic report does, and keeps the sample.
  void report(engine::Game& game);
  const std::vector<MonkeySample>& samples() const { return samples_; }
  std::size_t actions() const { return actions_; }
  std::size_t backs_skipped() const { return backs_skipped_; }

 private:
  // A touch in progress: down at `from`, sliding to `to` over `frames`, then up.
  struct Gesture {
    engine::Vec2 from, to;
    int frames = 0;
    int frame = 0;
  };

  void tick(engine::Game& game);
  void act(engine::Game& game);
  // A point on one of the scene's colliders or buttons, in screen pixels; false when it has none.
  bool control_point(engine::Game& game, engine::Vec2& screen);
  engine::Vec2 any_point(engine::Game& game);
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  MonkeyDef def_;
  std::mt19937_64 rng_;
  double next_action_ = 0;
  double next_report_ = 0;
  bool started_ = false;
  bool touching_ = false;
  Gesture gesture_;
  std::size_t actions_ = 0;
  std::size_t backs_skipped_ = 0;
  std::vector<MonkeySample> samples_;
};
