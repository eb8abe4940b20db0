// Cost of one headless frame of the menu while its opening animation runs.
#include <benchmark/benchmark.h>

#include "app/scene_list.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/engine.h"

using namespace engine;

namespace {

// The opening animation lasts a little over three seconds; the menu is reloaded before it ends.
constexpr int kOpeningFrames = 180;

void BM_MenuOpeningFrame(benchmark::State& state) {
  log::set_echo(false);
  HeadlessBackend backend(720, 1280);
  backend.set_recording(false);
  GameConfig cfg;
  cfg.fixed_step = 1.0f / 60.0f;
  cfg.http.offline = true;
  Game game(backend, make_scene_list(), cfg);
  game.boot(0);
  game.load_scene(scenes::kMenu);
  game.frame();
  int frames = 0;
  for (auto _ : state) {
    if (frames == kOpeningFrames) {
      state.PauseTiming();
      game.load_scene(scenes::kMenu);
      game.frame();
      frames = 0;
      state.ResumeTiming();
    }
    game.frame();
    ++frames;
    benchmark::DoNotOptimize(game.last_draw_list().items.size());
  }
  state.counters["draws"] = static_cast<double>(game.last_draw_list().items.size());
}
BENCHMARK(BM_MenuOpeningFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
