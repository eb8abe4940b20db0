#pragma once
// Pure rules of the pair game: the deal, the grid, the board sizes, the reward, float text.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace pair {

// Draws an integer in [a, b).
using DrawInt = std::function<int(int a, int b)>;

// 0, 0, 1, 1, 2, 2, ... for `length` items, each entry then swapped with a random one, the
// array swept four times. An odd length leaves the last ID single.
std::vector<int> deal_ids(int length, const DrawInt& draw);

// Offset from the board's centre of item k of an x by y board: y columns 1.4 apart, x rows
// 1.2 apart, the list running up the left column first.
engine::Vec2 grid_offset(int k, int x, int y);

struct BoardSize {
  int x, y;
  const char* label;
  float factor;
};
inline constexpr BoardSize kBoardSizes[] = {
    {3, 2, "3x2", 1}, {4, 2, "4x2", 2}, {4, 3, "4x3", 3}, {4, 4, "4x4", 5}, {5, 4, "5x4", 6},
};
// The row for a slider value cut toward zero; none outside the table.
std::optional<BoardSize> board_size(float value);

// (sqrt(speed) * factor)^2 in single precision, in that order.
float reward(float speed, float factor);

// General decimal form with at most 7 significant digits: 5, 7.5, 18.
std::string float_text(float value);

}  // namespace pair
