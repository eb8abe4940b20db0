#pragma once
// The shared random generator and a separate clock-seeded generator type.
#include <cstdint>
#include <random>

namespace engine::random {

// Reseeds the shared generator; also makes every ClockRandom made afterwards reproducible.
void seed(std::uint64_t value);
void seed_from_clock();

// Integer in [a, b); returns a when b <= a.
int range(int a, int b);
// Float in [a, b].
float range(float a, float b);
// Float in [0, 1].
float value();

// A generator of its own, seeded from the clock (or from the run's seed when one is set).
class ClockRandom {
 public:
  ClockRandom();
  explicit ClockRandom(std::uint64_t seed) : gen_(seed) {}
  // Integer in [a, b).
  int next(int a, int b);
  int next(int b) { return next(0, b); }
  double next_double();

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine::random
