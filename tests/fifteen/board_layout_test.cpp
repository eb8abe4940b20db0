#include "fifteen/board_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>

#include "engine/core/random.h"

using namespace fifteen;

namespace {

// Every arrangement reachable from the solved one on a small board, by sliding the empty slot.
std::map<Arrangement, bool> reachable(int outer, int inner) {
  const int count = outer * inner;
  Arrangement start(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) start[static_cast<std::size_t>(k)] = k;
  std::map<Arrangement, bool> seen{{start, true}};
  std::deque<Arrangement> open{start};
  while (!open.empty()) {
    Arrangement a = open.front();
    open.pop_front();
    int e = a.back();
    for (int nb : {e - inner, e + inner, e - 1, e + 1}) {
      if (nb < 0 || nb >= count) continue;
      if ((nb == e - 1 || nb == e + 1) && nb / inner != e / inner) continue;
      Arrangement b = a;
      auto it = std::find(b.begin(), b.end(), nb);
      *it = e;
      b.back() = nb;
      if (seen.emplace(b, true).second) open.push_back(b);
    }
  }
  return seen;
}

}  // namespace

TEST(BoardLayout, SolvableAgreesWithEveryBoardReachableBySliding) {
  for (auto [outer, inner] : {std::pair{2, 2}, std::pair{2, 3}, std::pair{3, 2}, std::pair{2, 4}, std::pair{4, 2}}) {
    SCOPED_TRACE(std::to_string(outer) + " x " + std::to_string(inner));
    auto seen = reachable(outer, inner);
    Arrangement a(static_cast<std::size_t>(outer * inner));
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = static_cast<int>(k);
    int agree = 0, total = 0;
    do {
      ++total;
      agree += solvable(a, inner) == (seen.count(a) != 0);
    } while (std::next_permutation(a.begin(), a.end()));
    EXPECT_EQ(agree, total);
    // Exactly half of all arrangements can be reached.
    EXPECT_EQ(seen.size() * 2, static_cast<std::size_t>(total));
  }
}

TEST(BoardLayout, EveryShuffleIsASolvableDerangementAndTheEmptySlotStillStartsAnywhereElse) {
  for (int inner : {4, 3}) {
    SCOPED_TRACE("inner " + std::to_string(inner));
    const int count = 16 / 4 * inner;  // 4 x 4 and 4 x 3 boards
    std::map<int, int> empty_cells;
    int redraws = 0;
    for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
      engine::random::ClockRandom rng(seed);
      int attempts = 0;
      Arrangement a = solvable_single_cycle(
          count, inner, [&](int e) { return rng.next(0, e); }, &attempts);
      redraws += attempts - 1;
      ASSERT_TRUE(solvable(a, inner)) << "seed " << seed;
      ASSERT_TRUE(derangement(a)) << "seed " << seed;
      ++empty_cells[a.back()];
      // A single cycle: following tiles from 0 visits all of them before coming back.
      int steps = 1;
      for (int k = a[0]; k != 0; k = a[static_cast<std::size_t>(k)]) ++steps;
      ASSERT_EQ(steps, count) << "seed " << seed;
    }
    // Roughly half of the first draws cannot be solved and are drawn again.
    EXPECT_GT(redraws, 600);
    // The empty slot ends on every cell of the other colour, and never at home.
    EXPECT_EQ(empty_cells.count(count - 1), 0u);
    for (int c = 0; c < count - 1; ++c)
      EXPECT_EQ(empty_cells.count(c) != 0, cell_distance(c, count - 1, inner) % 2 == 1) << "cell " << c;
  }
}

TEST(BoardLayout, AnUnsolvableSingleCycleIsRefused) {
  // Sixteen tiles in one cycle are an odd permutation: only an odd distance for the slot works.
  Arrangement a(16);
  for (int k = 0; k < 16; ++k) a[static_cast<std::size_t>(k)] = (k + 1) % 16;  // empty slot on cell 0
  EXPECT_FALSE(solvable(a, 4));
  for (int k = 0; k < 16; ++k) a[static_cast<std::size_t>(k)] = (k + 15) % 16;  // empty slot on cell 14
  EXPECT_TRUE(solvable(a, 4));
}

TEST(BoardLayout, GridCentresAndTileOrders) {
  const float s = 1.5f;
  struct Case {
    const char* name;
    Grid grid;
    std::vector<std::pair<int, BoardPoint>> expect;
  } cases[] = {
      {"numbers 4 x 4",
       number_grid({.outer = 4, .inner = 4, .w = s, .h = s}),
       {{0, {-1.5f * s, 2.5f * s}},
        {3, {1.5f * s, 2.5f * s}},
        {5, {-0.5f * s, 1.5f * s}},
        {15, {1.5f * s, -0.5f * s}}}},
      {"picture 4 x 4",
       picture_grid({.outer = 4, .inner = 4, .w = s, .h = s}),
       {{0, {2 - 1.5f * s, 2 - 1.5f * s}},
        {1, {2 - 1.5f * s, 2 - 0.5f * s}},
        {4, {2 - 0.5f * s, 2 - 1.5f * s}},
        {15, {2 + 1.5f * s, 2 + 1.5f * s}}}},
      {"numbers, three columns, gap and shift",
       number_grid({.outer = 4, .inner = 3, .w = 1, .h = 1, .delta = 0.2f, .x_correction = 0.5f}),
       {{0, {0.5f - 1.2f, 2.5f + 0.2f * 2}}, {1, {0.5f, 2.5f + 0.4f}}, {2, {0.5f + 1.2f, 2.5f + 0.4f}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [k, p] : c.expect) {
      EXPECT_NEAR(c.grid.pos.at(static_cast<std::size_t>(k)).x, p.x, 1e-5f) << "tile " << k;
      EXPECT_NEAR(c.grid.pos.at(static_cast<std::size_t>(k)).y, p.y, 1e-5f) << "tile " << k;
    }
  }
  // The gapless grid starts where the gapped one does and closes the gaps.
  Grid g = number_grid({.outer = 4, .inner = 3, .w = 1, .h = 1, .delta = 0.2f});
  EXPECT_FLOAT_EQ(g.pos2[0].x, g.pos[0].x);
  EXPECT_FLOAT_EQ(g.pos2[0].y, g.pos[0].y);
  EXPECT_NEAR(g.pos2[2].x - g.pos2[0].x, 2.0f, 1e-5f);
  EXPECT_NEAR(g.pos[2].x - g.pos[0].x, 2.4f, 1e-5f);
}
