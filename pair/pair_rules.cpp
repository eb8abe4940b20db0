/*
 * Works out deals, grid offsets, board sizes and rewards from the arguments alone, keeping nothing
 * between calls; the caller supplies the randomness through draw.
 */
#include "pair/pair_rules.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace pair {

std::vector<int> deal_ids(int length, const DrawInt& draw) {
  if (length <= 0) return {};
  std::vector<int> ids(static_cast<std::size_t>(length));
  int countPara = 0, v = 0;
  for (int& id : ids) {
    id = v;
    // countPara flips on each item, so v rises after every second one: length 5 gives 0, 0, 1, 1,
    // 2.
    if (countPara <= 0) {
      countPara = 1;
    } else {
      countPara = 0;
      ++v;
    }
  }
  std::size_t p = 0;
  for (int n = 0; n < 4 * length; ++n) {
    std::size_t j = static_cast<std::size_t>(draw(0, length));
    std::swap(ids.at(j), ids[p]);
    p = (p + 1) % ids.size();
  }
  return ids;
}

engine::Vec2 grid_offset(int k, int x, int y) {
  if (x <= 0 || y <= 0) return {};
  // For k = 5 on a 3 by 2 board, r = 1 and c = 2, giving the offset (0.7, 1.2).
  int r = k / x, c = k % x;
  return {1.4f * static_cast<float>(r) - 0.7f * static_cast<float>(y - 1),
          1.2f * static_cast<float>(c) - 0.6f * static_cast<float>(x - 1)};
}

std::optional<BoardSize> board_size(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  float cut = std::trunc(value);
  // The cut comes first, so 4.9 picks the last row, -0.5 the first, and 5 none.
  if (cut < 0 || cut >= static_cast<float>(std::size(kBoardSizes))) return std::nullopt;
  return kBoardSizes[static_cast<std::size_t>(cut)];
}

float reward(float speed, float factor) {
  float r = std::sqrt(speed) * factor;
  return r * r;
}

std::string float_text(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
  return buf;
}

}  // namespace pair
