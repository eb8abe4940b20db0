#pragma once
// A plain solver for 4 x 4 fifteen boards, for tests that play a shuffled board to the end.
// It places the tiles a few at a time (top row, left column, ...) with a breadth-first search
// that keeps the tiles already placed fixed; the moves are many but always found quickly.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace fifteen_test {

// on_cell[c] = the tile standing on cell c (tiles named by their home cell; 15 is the empty slot).
// Cells are a * 4 + b for grid coordinates (a, b).
using Board = std::array<int, 16>;
constexpr int kEmpty = 15;

inline std::vector<int> neighbours(int c) {
  std::vector<int> out;
  int a = c / 4, b = c % 4;
  if (a > 0) out.push_back(c - 4);
  if (a < 3) out.push_back(c + 4);
  if (b > 0) out.push_back(c - 1);
  if (b < 3) out.push_back(c + 1);
  return out;
}

// The cells the empty slot moves to, one per move; nothing when the board cannot be solved.
inline std::optional<std::vector<int>> solve(Board board) {
  const std::vector<std::vector<int>> stages = {{0, 1}, {2, 3}, {4}, {8, 12}, {5}, {6, 7}, {9, 13}, {10, 11, 14}};
  std::array<bool, 16> frozen{};
  std::vector<int> moves;
  auto cell_of = [&](int tile) {
    for (int c = 0; c < 16; ++c)
      if (board[static_cast<std::size_t>(c)] == tile) return c;
    return -1;
  };
  for (const auto& stage : stages) {
    // State: the cells of the stage's tiles, then the empty slot's, four bits each.
    std::vector<int> tracked = stage;
    tracked.push_back(kEmpty);
    auto encode = [&](const std::vector<int>& cells) {
      std::uint32_t key = 0;
      for (int c : cells) key = key * 16 + static_cast<std::uint32_t>(c);
      return key;
    };
    std::vector<int> start;
    for (int t : tracked) start.push_back(cell_of(t));
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, int>> came_from;
    std::deque<std::vector<int>> open{start};
    came_from[encode(start)] = {encode(start), -1};
    std::optional<std::uint32_t> goal;
    while (!open.empty()) {
      std::vector<int> s = open.front();
      open.pop_front();
      bool done = true;
      for (std::size_t i = 0; i < stage.size(); ++i) done = done && s[i] == stage[i];
      if (done) {
        goal = encode(s);
        break;
      }
      int e = s.back();
      for (int nb : neighbours(e)) {
        if (frozen[static_cast<std::size_t>(nb)]) continue;
        std::vector<int> next = s;
        for (std::size_t i = 0; i + 1 < next.size(); ++i)
          if (next[i] == nb) next[i] = e;
        next.back() = nb;
        std::uint32_t key = encode(next);
        if (came_from.count(key)) continue;
        came_from[key] = {encode(s), nb};
        open.push_back(next);
      }
    }
    if (!goal) return std::nullopt;
    std::vector<int> path;
    for (std::uint32_t k = *goal; came_from[k].second >= 0; k = came_from[k].first) path.push_back(came_from[k].second);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      int e = cell_of(kEmpty);
      std::swap(board[static_cast<std::size_t>(e)], board[static_cast<std::size_t>(*it)]);
      moves.push_back(*it);
    }
    for (int c : stage) frozen[static_cast<std::size_t>(c)] = true;
  }
  return moves;
}

// Which tile stands on each home position, read from where the tiles are.
inline Board read_board(const std::vector<engine::SpriteRenderer*>& tiles, const std::vector<engine::Vec3>& homes) {
  Board b{};
  b.fill(-1);
  for (std::size_t k = 0; k < tiles.size(); ++k) {
    engine::Vec3 p = tiles[k]->transform().position();
    std::size_t best = 0;
    for (std::size_t c = 1; c < homes.size(); ++c)
      if (engine::distance(p, homes[c]) < engine::distance(p, homes[best])) best = c;
    b[best] = static_cast<int>(k);
  }
  return b;
}

// Puts tile on_cell[c] on home position c.
inline void arrange(const std::vector<engine::SpriteRenderer*>& tiles, const std::vector<engine::Vec3>& homes,
                    const Board& on_cell) {
  for (std::size_t c = 0; c < 16; ++c)
    tiles.at(static_cast<std::size_t>(on_cell[c]))->transform().set_position(homes[c]);
}

inline Board solved() {
  Board b{};
  for (int c = 0; c < 16; ++c) b[static_cast<std::size_t>(c)] = c;
  return b;
}

// One move from solved: the empty slot and the tile of `cell` trade places.
inline Board one_move_left(int cell) {
  Board b = solved();
  std::swap(b[15], b[static_cast<std::size_t>(cell)]);
  return b;
}

}  // namespace fifteen_test
