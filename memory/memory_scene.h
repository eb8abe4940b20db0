#pragma once
// Scene "memories": the memory sequence game.
#include "engine/core/math.h"

void build_memory_scene();

namespace memory {
// Where the cell with this ID sits on the board, in world units (row by row from the top left).
engine::Vec2 cell_position(int id);
}  // namespace memory
