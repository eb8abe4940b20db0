/*
 * Checks routines, which are coroutines run by a component, and delayed calls. The Runner writes
 * lines to seen around its waits, so their order shows where a routine stopped and went on. SetUp
 * builds one Runner and steps a frame; a test then starts a routine, which runs to its first wait
 * at once, and steps the game to resume it.
 */
#include "tests/engine/engine_fixture.h"

using namespace engine;

namespace {

class Runner : public Component {
 public:
  std::vector<std::string> seen;
  Routine frames(int n) {
    for (int i = 0; i < n; ++i) {
      seen.push_back("frame " + std::to_string(i));
      co_await next_frame();
    }
    seen.push_back("frames done");
  }
  Routine wait(float s) {
    seen.push_back("wait begins");
    co_await seconds(s);
    seen.push_back("wait ends");
  }
  Routine outer() {
    seen.push_back("outer begins");
    co_await wait(0.5f);
    seen.push_back("outer ends");
  }
  void later() { seen.push_back("later"); }
};

}  // namespace

class RoutineTest : public EngineTest {
 protected:
  Runner* runner = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    make([this] { runner = &create_object("R").add<Runner>(); });
    step();
  }
};

TEST_F(RoutineTest, StartingRunsAtOnceUpToTheFirstWait) {
  runner->start_routine(runner->frames(2));
  EXPECT_EQ(runner->seen, (std::vector<std::string>{"frame 0"}));
  step();
  EXPECT_EQ(runner->seen.back(), "frame 1");
  step();
  EXPECT_EQ(runner->seen.back(), "frames done");
  EXPECT_EQ(runner->running_routines(), 0u);
}

TEST_F(RoutineTest, SecondsWaitEndsOnTheFirstFrameAtOrPastTheTime) {
  double begun = now();
  runner->start_routine(runner->wait(1.0f));
  ASSERT_EQ(runner->seen.back(), "wait begins");
  while (runner->seen.back() != "wait ends" && now() < begun + 3) step();
  // Frames are 1/60 s apart, so the wait ends at most one frame late; the small margin takes up
  // rounding.
  EXPECT_NEAR(now() - begun, 1.0, 1.0 / 60 + 1e-6);
  EXPECT_GE(now() - begun, 1.0 - 1e-6);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineWaitsForItsEnd) {
  runner->start_routine(runner->outer());
  EXPECT_EQ(runner->seen, (std::vector<std::string>{"outer begins", "wait begins"}));
  game->time();
  while (runner->seen.back() != "outer ends" && now() < 3) step();
  auto ends = std::find(runner->seen.begin(), runner->seen.end(), "wait ends");
  ASSERT_NE(ends, runner->seen.end());
  EXPECT_EQ(*(ends + 1), "outer ends");
}

TEST_F(RoutineTest, DelayedCallRunsOnceAndCanBeCancelled) {
  runner->invoke(&Runner::later, 0.5f, "later");
  EXPECT_TRUE(runner->is_invoking("later"));
  // 40 frames are 0.67 s, past the delay of 0.5.
  step(40);
  EXPECT_EQ(std::count(runner->seen.begin(), runner->seen.end(), "later"), 1);
  EXPECT_FALSE(runner->is_invoking("later"));

  runner->invoke(&Runner::later, 0.5f, "later");
  runner->cancel_invoke("later");
  step(40);
  EXPECT_EQ(std::count(runner->seen.begin(), runner->seen.end(), "later"), 1);
}

TEST_F(RoutineTest, RoutinesAndDelayedCallsDieWithTheirOwner) {
  struct Case {
    const char* name;
    std::function<void(Runner&)> end;
  };
  std::vector<Case> cases = {
      {"object deactivated", [](Runner& r) { r.object().set_active(false); }},
      {"component removed", [this](Runner& r) { game->destroy(r); }},
      {"object removed", [this](Runner& r) { game->destroy(r.object()); }},
      {"scene loaded", [this](Runner&) { game->load_scene(1); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row before may have removed R or left scene 0, so the scene is loaded anew; the load
    // comes in with the step, and the Runner must be looked up again.
    game->load_scene(0);
    step();
    Runner* r = game->find("R")->get<Runner>();
    // Watch the owner's journal from outside: it must not grow after the end.
    auto seen = std::make_shared<std::vector<std::string>>();
    r->start_routine(r->frames(100));
    r->invoke("later", 0.2f, [seen] { seen->push_back("late"); });
    // Only the number is kept, as the owner may be freed by the time the routine is asked about.
    std::uint64_t id = r->start_routine(r->wait(5)).id;
    c.end(*r);
    // Half a second: past the 0.2 s call but far short of the 5 s wait, so a routine no longer
    // running was stopped, not finished.
    step(30);
    EXPECT_TRUE(seen->empty());
    EXPECT_FALSE(RoutineHandle{id}.running());
  }
}

TEST_F(RoutineTest, AnErrorInsideARoutineStopsOnlyThatRoutine) {
  struct Thrower : Component {
    Routine boom() {
      co_await next_frame();
      // Thrown after a wait, so it comes up while the game steps and not out of start_routine.
      throw std::out_of_range("index 13");
    }
  };
  auto& t = game->find("R")->add<Thrower>();
  t.start_routine(t.boom());
  runner->start_routine(runner->frames(3));
  step(5);
  EXPECT_TRUE(log::contains("routine stopped: index 13"));
  EXPECT_EQ(runner->seen.back(), "frames done");
}
