#include <map>

#include "tests/engine/engine_fixture.h"

using namespace engine;

namespace {

// Notes the frame each kind of wait ends in, in a journal that outlives it.
class Waiter : public Component {
 public:
  std::shared_ptr<std::map<std::string, std::uint64_t>> ended =
      std::make_shared<std::map<std::string, std::uint64_t>>();
  std::vector<float> deltas, real_deltas;

  void update() override {
    deltas.push_back(delta_time());
    real_deltas.push_back(real_delta_time());
  }
  void on_destroy() override { note("removal"); }
  Routine wait(Seconds s, std::string what) {
    co_await s;
    note(what);
  }
  Routine count_frames(int* frames) {
    for (;;) {
      ++*frames;
      co_await next_frame();
    }
  }
  void note(const std::string& what) { ended->emplace(what, Game::get().time().frame()); }
};

}  // namespace

class ClockTest : public EngineTest {
 protected:
  Waiter* waiter = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    make([this] { waiter = &create_object("W").add<Waiter>(); });
    step();
  }
  // A timed removal, a delayed call and a routine wait, all set now for `delay` on the game clock.
  void wait_all_kinds(float delay) {
    game->destroy(waiter->object(), delay);
    waiter->invoke("call", delay, [w = waiter] { w->note("call"); });
    waiter->start_routine(waiter->wait(seconds(delay), "routine"));
  }
};

TEST_F(ClockTest, EveryKindOfWaitDueAtTheSameTimeEndsInTheSameFrame) {
  // A step and a delay that do not add up exactly in binary: three steps fall a few
  // billionths short of the delay.
  for (float step_size : {0.1f, 1.0f / 60, 1.0f / 30}) {
    SCOPED_TRACE(step_size);
    game->load_scene(0);
    step();
    waiter = game->find("W")->get<Waiter>();
    game->time().set_fixed_step(step_size);
    std::uint64_t set = game->time().frame();
    wait_all_kinds(3 * step_size);
    auto journal = waiter->ended;
    auto& ended = *journal;
    for (int i = 0; i < 10 && ended.size() < 3; ++i) step();
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended["removal"], set + 3);
    EXPECT_EQ(ended["call"], set + 3);
    EXPECT_EQ(ended["routine"], set + 3);
  }
}

TEST_F(ClockTest, PausedGameTimeHoldsWhileRealTimeGoesOn) {
  auto& t = game->time();
  auto journal = waiter->ended;
  auto& ended = *journal;
  wait_all_kinds(0.5f);
  waiter->invoke(
      "real call", 0.5f, [w = waiter] { w->note("real call"); }, Clock::Real);
  waiter->start_routine(waiter->wait(real_seconds(0.5f), "real routine"));
  int frames = 0;
  waiter->start_routine(waiter->count_frames(&frames));
  t.set_paused(true);
  double game_then = t.now(), real_then = t.real_now();
  std::size_t updates_then = waiter->deltas.size();

  step(60);
  EXPECT_EQ(t.now(), game_then);
  EXPECT_NEAR(t.real_now() - real_then, 1.0, 1e-5);
  EXPECT_TRUE(ended.count("real call"));
  EXPECT_TRUE(ended.count("real routine"));
  EXPECT_FALSE(ended.count("call"));
  EXPECT_FALSE(ended.count("routine"));
  EXPECT_NE(game->find("W"), nullptr);
  // Updates and frame waits still run; the game's delta reads zero, the real one does not.
  EXPECT_EQ(waiter->deltas.size(), updates_then + 60);
  EXPECT_EQ(waiter->deltas.back(), 0.0f);
  EXPECT_FLOAT_EQ(waiter->real_deltas.back(), 1.0f / 60);
  EXPECT_GE(frames, 60);

  // Unpaused, the game-time waits still have their whole half second to go.
  t.set_paused(false);
  step(29);
  EXPECT_FALSE(ended.count("call"));
  EXPECT_FALSE(ended.count("routine"));
  step(2);
  EXPECT_TRUE(ended.count("call"));
  EXPECT_TRUE(ended.count("routine"));
  EXPECT_EQ(game->find("W"), nullptr);
}
