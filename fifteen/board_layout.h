#pragma once
// The fifteen board's pure rules: the grid of home positions, the single-cycle shuffle, solvability.
#include <functional>
#include <vector>

namespace fifteen {

struct BoardPoint {
  float x = 0, y = 0;
};

// One tile size and gap for a whole board, plus the board's shift.
struct GridDef {
  int outer = 4;  // tiles along the outer step of the tile order
  int inner = 4;  // tiles along the inner step
  float w = 1, h = 1;
  float delta = 0;
  float x_correction = 0, y_correction = 0;
};

// Home positions (`pos`, with gaps) and the gapless grid (`pos2`), indexed like the tiles.
struct Grid {
  std::vector<BoardPoint> pos;
  std::vector<BoardPoint> pos2;
};

// Picture order: outer = columns from the left, inner = rows from the bottom; centred on (2, 2).
Grid picture_grid(const GridDef& def);
// Number order: outer = rows from the top, inner = columns from the left (reading order).
Grid number_grid(const GridDef& def);

// Where the tiles stand: cell_of_tile[k] is the home cell of the tile now standing there.
using Arrangement = std::vector<int>;

// Cells k = a * inner + b sit at grid coordinates (a, b); the empty slot is the last tile.
int cell_distance(int cell_a, int cell_b, int inner);
// +1 for an even permutation, -1 for an odd one.
int permutation_sign(const Arrangement& cell_of_tile);
// A move swaps the empty slot with a neighbour, so the permutation's sign must match the colour
// of the square the empty slot stands on, counted from its home.
bool solvable(const Arrangement& cell_of_tile, int inner);
// No tile at its home cell.
bool derangement(const Arrangement& cell_of_tile);

// `draw(e)` gives an integer in [0, e).
using Draw = std::function<int(int e)>;
// One pass of the single-cycle shuffle: for e from the last tile down, swap tile e with a tile
// drawn below it. Every tile leaves its home.
Arrangement single_cycle(int count, const Draw& draw);
// Draws single cycles until one can be solved; `attempts` (if given) counts the draws.
Arrangement solvable_single_cycle(int count, int inner, const Draw& draw, int* attempts = nullptr);

}  // namespace fifteen
