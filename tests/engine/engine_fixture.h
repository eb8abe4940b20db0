#pragma once
// A bare game on the headless backend with scenes the test defines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/backend/headless/headless_backend.h"
#include "engine/engine.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::set_echo(false);
    engine::log::clear();
    engine::log::set_tracing(true);
  }
  void TearDown() override { game.reset(); }

  // Scene 0 and 1 run the given builders; "Main" and "main" both name scene 1.
  void make(
      std::function<void()> scene0, std::function<void()> scene1 = [] {}) {
    engine::SceneList list;
    list.add(0, {"First"}, std::move(scene0));
    list.add(1, {"Main", "main"}, std::move(scene1));
    engine::GameConfig cfg;
    cfg.fixed_step = 1.0f / 60.0f;
    game = std::make_unique<engine::Game>(backend, std::move(list), cfg);
    game->boot(0);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) game->frame();
  }
  double now() const { return game->time().now(); }

  engine::HeadlessBackend backend{720, 1280};
  std::unique_ptr<engine::Game> game;
};

// Records calls into a shared journal, so tests can check order across components.
struct Journal {
  std::vector<std::string> lines;
  void add(std::string s) { lines.push_back(std::move(s)); }
  bool has(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
};

class Probe : public engine::Component {
 public:
  Journal* journal = nullptr;
  std::string id;
  void awake() override { note("awake"); }
  void start() override { note("start"); }
  void update() override {
    ++updates;
    note("update");
  }
  void on_destroy() override { note("destroy"); }
  void on_trigger_enter(engine::Collider& other) override { note("enter " + other.object().name); }
  int updates = 0;

 private:
  void note(const std::string& what) {
    if (journal) journal->add(id + " " + what);
  }
};
