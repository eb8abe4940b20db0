/*
 * Turns a step into a number of cells and picks distinct digits and swap partners, redrawing until
 * a value is new. Randomness comes in through the caller's draw function, so nothing is kept
 * between calls.
 */
#include "numbers/numbers_rules.h"

#include <algorithm>
#include <stdexcept>

namespace numbers {

CountRange cell_count_range(int step) {
  if (step <= 0) return {2, 3};
  if (step <= 3) return {2, 4};
  if (step <= 5) return {3, 5};
  if (step <= 7) return {3, 6};
  if (step <= 10) return {4, 7};
  if (step <= 15) return {5, 8};
  if (step <= 20) return {5, 9};
  // At most 10 cells, since 11 is excluded: just as many as there are digits.
  return {7, 11};
}

int cell_count(int step, const DrawInt& draw) {
  CountRange r = cell_count_range(step);
  return r.hi - r.lo > 1 ? draw(r.lo, r.hi) : r.lo;
}

void add_new_digit(std::vector<int>& digits, const DrawInt& draw) {
  // Ten digits exist; asking for an eleventh would never end.
  if (digits.size() >= 10) throw std::logic_error("every digit is already in the task");
  int d = draw(0, 10);
  while (std::find(digits.begin(), digits.end(), d) != digits.end()) d = draw(0, 10);
  digits.push_back(d);
}

std::pair<int, int> pick_swap_pair(int count, const DrawInt& draw) {
  if (count < 2) return {-1, -1};
  int a = draw(0, count);
  int b = draw(0, count);
  while (b == a) b = draw(0, count);
  return {a, b};
}

}  // namespace numbers
