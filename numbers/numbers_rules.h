#pragma once
// The numbers game's rules that need no engine: how many cells a task has, which digits it
// writes, and when two covered cells swap places.
#include <functional>
#include <utility>
#include <vector>

namespace numbers {

// An integer drawn in [a, b), b excluded.
using DrawInt = std::function<int(int, int)>;

// Cells of a task are drawn in [lo, hi); a range of one value is not drawn at all.
struct CountRange {
  int lo = 0, hi = 0;
  bool operator==(const CountRange&) const = default;
};

CountRange cell_count_range(int step);
int cell_count(int step, const DrawInt& draw);

// Appends a digit 0..9 not yet in `digits`.
void add_new_digit(std::vector<int>& digits, const DrawInt& draw);

// From this step on the covered cells may swap before touching opens.
inline constexpr int kSwapFromStep = 8;
inline bool may_swap(int step) { return step >= kSwapFromStep; }
// The roll is drawn in [0, 100); 51 to 99 swap, 49 chances in 100.
inline bool swap_roll_wins(int roll) { return roll > 50; }
// Two different cell indices in [0, count); {-1, -1} when there are fewer than two cells.
std::pair<int, int> pick_swap_pair(int count, const DrawInt& draw);

}  // namespace numbers
