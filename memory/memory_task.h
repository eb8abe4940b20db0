#pragma once
// The rules of a memory task: which cells the player must touch, and in what order.
#include <functional>
#include <vector>

namespace memory {

inline constexpr int kCellCount = 9;

// An integer in [a, b), from whatever generator the caller owns.
using RandomRange = std::function<int(int, int)>;

// What follows `previous` in a task when `drawn` came out of the draw. A repeat moves on to
// the next cell; a repeated 8 has no next cell and is drawn again from 1 to 5.
int next_entry(int previous, int drawn, const RandomRange& range);

// A whole new task of `length` cell IDs, drawn from scratch; no two neighbours are equal.
std::vector<int> generate_task(int length, const RandomRange& range);

// The ID the player must touch at `position`, or -1 when the task has no entry there.
int expected_id(const std::vector<int>& task, int position);

}  // namespace memory
