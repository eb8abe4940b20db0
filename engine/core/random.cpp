/*
 * Keeps one shared generator for the range and value functions, and lets ClockRandom objects draw
 * from generators of their own. A fixed seed governs both: it restarts the shared sequence and the
 * numbering from which later ClockRandom seeds are derived.
 */
#include "engine/core/random.h"

#include <chrono>

namespace engine::random {
namespace {

struct State {
  std::mt19937_64 gen{static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  bool seeded = false;
  std::uint64_t seed = 0;
  std::uint64_t clock_randoms_made = 0;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void seed(std::uint64_t value) {
  State& s = state();
  s.gen.seed(value);
  s.seeded = true;
  s.seed = value;
  // Restarts the numbering, so the nth ClockRandom after the same seed gets the same sequence
  // again.
  s.clock_randoms_made = 0;
}

void seed_from_clock() {
  State& s = state();
  s.gen.seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  s.seeded = false;
}

int range(int a, int b) {
  if (b <= a) return a;
  // The distribution includes both ends, hence b - 1: range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(a, b - 1);
  return d(state().gen);
}

float range(float a, float b) {
  if (b <= a) return a;
  // Inclusive of b, as the game expects of float ranges.
  std::uniform_real_distribution<double> d(0.0, 1.0);
  // The draw stays below 1, so it is stretched slightly and then capped, which makes b itself
  // reachable.
  double t = d(state().gen) * (1.0 + 1e-7);
  if (t > 1.0) t = 1.0;
  return static_cast<float>(a + (b - a) * t);
}

float value() { return range(0.0f, 1.0f); }

ClockRandom::ClockRandom() {
  State& s = state();
  if (s.seeded) {
    // The counter gives each ClockRandom of a seeded run a different seed; the arithmetic wraps at
    // 64 bits.
    gen_.seed(s.seed * 6364136223846793005ULL + (++s.clock_randoms_made) * 1442695040888963407ULL);
  } else {
    gen_.seed(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  }
}

int ClockRandom::next(int a, int b) {
  if (b <= a) return a;
  std::uniform_int_distribution<int> d(a, b - 1);
  return d(gen_);
}

double ClockRandom::next_double() {
  std::uniform_real_distribution<double> d(0.0, 1.0);
  return d(gen_);
}

}  // namespace engine::random
