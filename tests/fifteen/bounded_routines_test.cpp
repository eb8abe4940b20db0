// Long play on both fifteen boards must not pile up timed routines.
#include <gtest/gtest.h>

#include <random>

#include "app/monkey.h"
#include "fifteen/fifteen_number.h"
#include "fifteen/picture_game.h"
#include "tests/fifteen/fifteen_solver.h"
#include "tests/support/harness.h"

using namespace engine;
using Assets::scripts::Fifteen::C_Game;
using Assets::scripts::Fifteen::FifteenNumber;

namespace {

// Points at the running game's own lists instead of copying them, so it holds only as long as that
// game object lives. `homes` is indexed by cell, `tiles` by tile.
struct Board {
  std::vector<SpriteRenderer*>* tiles;
  std::vector<Vec3>* homes;
};

bool flying(const Board& b) {
  for (auto* sr : *b.tiles)
    if (sr->object().get<C_PuzzleElement>()->m_InFlight) return true;
  return false;
}

// Slides a random neighbour of the empty slot into it, `moves` times, letting each land.
void play(Harness& h, const Board& b, int moves) {
  // The fixed seed gives the same numbers on each run and for both boards.
  std::mt19937 rng(7);
  for (int i = 0; i < moves; ++i) {
    // Read afresh for each move, since the last one shifted the empty slot. The search below
    // relies on one cell holding kEmpty.
    fifteen_test::Board on_cell = fifteen_test::read_board(*b.tiles, *b.homes);
    int empty = 0;
    while (on_cell[static_cast<std::size_t>(empty)] != fifteen_test::kEmpty) ++empty;
    std::vector<int> next = fifteen_test::neighbours(empty);
    int cell = next[rng() % next.size()];
    h.tap(b.homes->at(static_cast<std::size_t>(cell)).xy());
    ASSERT_TRUE(h.step_until([&] { return !flying(b); }, 3)) << "move " << i;
  }
}

}  // namespace

TEST(FifteenRoutines, ManyMovesLeaveOnlyAHandfulOfRoutinesRunning) {
  struct Case {
    const char* scene;
    std::function<Board(Harness&)> start;
  } cases[] = {
      {"15",
       [](Harness& h) {
         // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that
         // returns a value.
         EXPECT_TRUE(h.click("Start"));
         return Board{&FifteenNumber::instance->a_sr, &FifteenNumber::instance->m_toWin};
       }},
      {"Picture",
       [](Harness& h) {
         h.step();
         auto* game = h.find("Game")->get<C_Game>();
         return Board{&game->a_sr, &game->m_toWin};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Harness h;
    h.start_at(c.scene);
    Board b = c.start(h);
    ASSERT_EQ(b.tiles->size(), 16u);
    h.step_seconds(1);
    // Counted a second into the scene, so routines that end during the start do not raise the
    // baseline.
    const std::size_t before = count_live(h.game().scene()).routines;
    play(h, b, 120);
    // Every shrink and grow is done a moment after the last tile lands.
    h.step_seconds(1);
    const std::size_t after = count_live(h.game().scene()).routines;
    // One routine left behind per move would add 120, far over the slack of 2. The tiles
    // themselves, counted next, get no slack.
    EXPECT_LE(after, before + 2) << "routines before the moves: " << before << ", after: " << after;
    std::size_t on_tiles = 0;
    for (auto* sr : *b.tiles) on_tiles += sr->object().get<C_PuzzleElement>()->running_routines();
    EXPECT_EQ(on_tiles, 0u);
  }
}
