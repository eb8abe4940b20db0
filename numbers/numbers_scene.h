#pragma once
// Scene "Number": the ordered numbers game.
#include "engine/core/math.h"

void build_numbers_scene();

namespace numbers {
// The world rectangle that holds every place a cell of a task can take.
engine::Rect board_range();
}  // namespace numbers
