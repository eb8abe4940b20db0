#pragma once
// Scene "circle": the lit circles game.
#include "engine/core/math.h"

void build_circle_scene();

namespace circle {
inline constexpr int kColumns = 4;
inline constexpr int kRows = 4;
inline constexpr int kCellCount = kColumns * kRows;
// World centre of board cell `index` (0 top left, row by row); the cell is named index + 1.
engine::Vec2 cell_position(int index);
// Seconds from the start button until the first task.
inline constexpr float kIntroLength = 2.0f;
}  // namespace circle
