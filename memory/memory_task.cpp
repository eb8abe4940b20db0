/*
 * Builds memory tasks entry by entry, bending each draw that repeats its predecessor, and looks up
 * the ID wanted at a position.
 */
#include "memory/memory_task.h"

namespace memory {

int next_entry(int previous, int drawn, const RandomRange& range) {
  if (drawn != previous) return drawn;
  if (drawn <= 7) return drawn + 1;
  // After an 8 drawn twice this yields 1 to 5, so it cannot repeat the 8.
  return range(1, 6);
}

std::vector<int> generate_task(int length, const RandomRange& range) {
  std::vector<int> task;
  if (length > 0) task.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    int v = range(0, kCellCount);
    if (i > 0) v = next_entry(task.back(), v, range);
    task.push_back(v);
  }
  return task;
}

int expected_id(const std::vector<int>& task, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= task.size()) return -1;
  return task[static_cast<std::size_t>(position)];
}

}  // namespace memory
