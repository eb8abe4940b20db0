#include "app/monkey.h"

#include <gtest/gtest.h>

#include "fifteen/picture_game.h"
#include "tests/fifteen/fifteen_solver.h"
#include "tests/support/harness.h"

using namespace engine;

TEST(Monkey, ActsAtASteadyRateOfGameTimeAndSkipsTheBackKeyInTheMenu) {
  Harness h;
  h.start_at("Main");
  Monkey monkey(3, {.actions_per_second = 4, .report_every = 0});
  monkey.attach(h.game());
  // The wheel may take it into a game; each time it comes back the menu must survive its back keys.
  h.step_seconds(300);
  EXPECT_NEAR(static_cast<double>(monkey.actions()), 1200, 2);
  EXPECT_FALSE(h.game().quitting());
  EXPECT_GT(monkey.backs_skipped(), 0u);
  // Mostly on the controls: the wheel opened games.
  EXPECT_GT(h.game().scene_loads(), 3u);
}

TEST(Monkey, TouchesLandOnTheBoard) {
  Harness h;
  h.start_at("Picture");
  h.step();
  auto* game = h.find("Game")->get<Assets::scripts::Fifteen::C_Game>();
  const auto start = fifteen_test::read_board(game->a_sr, game->m_toWin);
  Monkey monkey(5, {.report_every = 0});
  monkey.attach(h.game());
  // A tile moves before a rare back key or the back button leaves the scene.
  ASSERT_TRUE(h.step_until(
      [&] {
        return h.game().scene_name() != "Picture" || fifteen_test::read_board(game->a_sr, game->m_toWin) != start;
      },
      20));
  EXPECT_EQ(h.game().scene_name(), "Picture");
}

TEST(Monkey, TheSameSeedPlaysTheSameRun) {
  auto run = [](std::uint64_t seed) {
    Harness h;
    h.start_at("Main");
    Monkey monkey(seed, {.report_every = 5});
    monkey.attach(h.game());
    h.step_seconds(60);
    std::vector<std::string> seen;
    for (const MonkeySample& s : monkey.samples())
      seen.push_back(s.scene + " " + std::to_string(s.live.objects) + " " + std::to_string(s.live.routines));
    seen.push_back(std::to_string(h.game().scene_loads()));
    return seen;
  };
  std::vector<std::string> first = run(11);
  EXPECT_GE(first.size(), 12u);
  EXPECT_EQ(run(11), first);
  EXPECT_NE(run(12), first);
}
