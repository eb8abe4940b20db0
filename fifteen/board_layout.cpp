/*
 * Computes tile positions and shuffles for the sliding puzzle without touching scene objects.
 * Grids, distances and shuffles share one numbering, k = i * inner + j. solvable_single_cycle()
 * draws a one-cycle permutation, compares its sign with the empty slot's distance from home, and
 * draws again until they fit or the cap is reached.
 */
#include "fifteen/board_layout.h"

#include <cstdlib>
#include <utility>

namespace fifteen {

namespace {

// Start of a row or column of `count` tiles: centred on `correction` for an odd count,
// half a tile off it for an even one.
float start_lower(int count, float size, float delta, float correction) {
  // Four tiles of size 1 without gap or shift start at 0.5 - 2 = -1.5 and run to 1.5; three start
  // at -1.
  if (count % 2 == 0) return 0.5f * size - (size + delta) * static_cast<float>(count / 2) + correction;
  return correction - (size + delta) * static_cast<float>(count / 2);
}

float start_upper(int count, float size, float delta, float correction) {
  if (count % 2 == 0) return 0.5f * size + (size + delta) * static_cast<float>(count / 2) + correction;
  return correction + (size + delta) * static_cast<float>(count / 2);
}

}  // namespace

Grid picture_grid(const GridDef& d) {
  Grid g;
  const int n = d.outer, m = d.inner;
  g.pos.resize(static_cast<std::size_t>(n * m));
  g.pos2.resize(g.pos.size());
  // The picture board sits two units right of and above its corrections.
  const float y0 = start_lower(m, d.h, d.delta, d.y_correction) + 2.0f;
  float x = start_lower(n, d.w, d.delta, d.x_correction) + 2.0f, x2 = x;
  for (int i = 0; i < n; ++i) {
    // Both grids start in the same corner, but only pos steps over the gaps, so the two drift
    // apart with the index.
    float y = y0, y2 = y0;
    for (int j = 0; j < m; ++j) {
      auto k = static_cast<std::size_t>(i * m + j);
      g.pos[k] = {x, y};
      g.pos2[k] = {x2, y2};
      y += d.h + d.delta;
      y2 += d.h;
    }
    x += d.w + d.delta;
    x2 += d.w;
  }
  return g;
}

Grid number_grid(const GridDef& d) {
  Grid g;
  const int n = d.outer, m = d.inner;
  g.pos.resize(static_cast<std::size_t>(n * m));
  g.pos2.resize(g.pos.size());
  const float x0 = start_lower(m, d.w, d.delta, d.x_correction);
  float y = start_upper(n, d.h, d.delta, d.y_correction), y2 = y;
  for (int i = 0; i < n; ++i) {
    float x = x0, x2 = x0;
    for (int j = 0; j < m; ++j) {
      auto k = static_cast<std::size_t>(i * m + j);
      g.pos[k] = {x, y};
      g.pos2[k] = {x2, y2};
      x += d.w + d.delta;
      x2 += d.w;
    }
    y -= d.h + d.delta;
    y2 -= d.h;
  }
  return g;
}

// On a board 4 wide, cells 15 and 9 are (3, 3) and (2, 1), so the distance is 1 + 2 = 3.
int cell_distance(int a, int b, int inner) { return std::abs(a / inner - b / inner) + std::abs(a % inner - b % inner); }

int permutation_sign(const Arrangement& cell_of_tile) {
  std::vector<bool> seen(cell_of_tile.size(), false);
  int sign = 1;
  for (std::size_t start = 0; start < cell_of_tile.size(); ++start) {
    if (seen[start]) continue;
    std::size_t length = 0;
    // Follows one cycle until it closes. The values are used as indexes unchecked, so they must
    // lie within the arrangement.
    for (std::size_t k = start; !seen[k]; k = static_cast<std::size_t>(cell_of_tile[k])) {
      seen[k] = true;
      ++length;
    }
    // A cycle of length L is L - 1 transpositions.
    if (length % 2 == 0) sign = -sign;
  }
  return sign;
}

bool solvable(const Arrangement& cell_of_tile, int inner) {
  if (cell_of_tile.empty()) return true;
  const int empty = static_cast<int>(cell_of_tile.size()) - 1;
  // A move flips both the permutation's sign and the parity of this distance. A single cycle of 16
  // is odd, so there the empty slot must stand an odd number of steps from home.
  const int away = cell_distance(cell_of_tile.back(), empty, inner);
  return permutation_sign(cell_of_tile) == (away % 2 == 0 ? 1 : -1);
}

bool derangement(const Arrangement& cell_of_tile) {
  for (std::size_t k = 0; k < cell_of_tile.size(); ++k)
    if (cell_of_tile[k] == static_cast<int>(k)) return false;
  return true;
}

Arrangement single_cycle(int count, const Draw& draw) {
  Arrangement cell(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) cell[static_cast<std::size_t>(k)] = k;
  for (int e = count - 1; e >= 0; --e) {
    // With r below e the cycle never splits: for 3 tiles, draws of 0 and 0 give [2, 1, 0], then
    // [1, 2, 0]. Nothing lies below tile 0, so draw(0) is not called and the swap does nothing.
    int r = e > 0 ? draw(e) : 0;
    std::swap(cell[static_cast<std::size_t>(e)], cell.at(static_cast<std::size_t>(r)));
  }
  return cell;
}

Arrangement solvable_single_cycle(int count, int inner, const Draw& draw, int* attempts) {
  // About half of all single cycles can be solved; the cap only guards a board shape without any.
  constexpr int kMaxAttempts = 1000;
  Arrangement cell;
  int made = 0;
  do {
    cell = single_cycle(count, draw);
    ++made;
  } while (!solvable(cell, inner) && made < kMaxAttempts);
  // At the cap the last draw is returned even if it cannot be solved.
  if (attempts) *attempts = made;
  return cell;
}

}  // namespace fifteen
