/*
 * Holds the difficulty curve and the choice of cells, with the random source passed in so that a
 * fixed draw gives a fixed result.
 */
#include "circle/circle_rules.h"

#include <algorithm>

namespace circle {

CountRange lit_count_range(int step) {
  if (step <= 0) return {1, 2};
  if (step <= 3) return {1, 3};
  if (step <= 5) return {2, 4};
  if (step <= 7) return {3, 5};
  if (step <= 10) return {4, 6};
  if (step <= 15) return {4, 7};
  if (step <= 20) return {5, 9};
  return {7, 11};
}

// The upper bound is exclusive: step 0 has {1, 2} and returns 1 without drawing, while step 4 has
// {2, 4} and draws 2 or 3.
int lit_count(int step, const DrawInt& draw) {
  CountRange r = lit_count_range(step);
  return r.hi - r.lo > 1 ? draw(r.lo, r.hi) : r.lo;
}

int pick_unlit(const std::vector<bool>& lit, const DrawInt& draw) {
  // A full board would make the draw go on for ever.
  if (std::all_of(lit.begin(), lit.end(), [](bool b) { return b; })) return -1;
  int n = static_cast<int>(lit.size());
  int i = draw(0, n);
  while (lit[static_cast<std::size_t>(i)]) i = draw(0, n);
  return i;
}

}  // namespace circle
