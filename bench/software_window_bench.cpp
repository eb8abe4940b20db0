// CPU of the software renderer's frames in a real window (needs a display, e.g. Xvfb),
// frame by frame on the game clock, in the stretches the bench table's CPU rows cover:
// the splash fading, the menu's opening and the settled menu. Counters give each as the
// CPU of one core at 60 frames a second. Each stretch runs in a function of its own, so
// `valgrind --tool=callgrind` on this benchmark shows its instructions per frame. The
// whole run is then played again from the splash, every picture read by then, so that
// the *_again stretches do not depend on when the worker hands pictures over:
//   valgrind --tool=callgrind --toggle-collect='*_again*'
//       build/bench/bench/mindquarry_bench --benchmark_filter=SoftwareWindow
// A third play draws each stretch's frames back to back, with no sleep between them
// (*_back_to_back counters): the same frames, so the two show what the sleep of pacing
// costs the next frame on the machine (caches and CPU given to others meanwhile).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/scene_list.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/engine.h"

using namespace engine;

namespace {

// As the bench table: the splash from half a second in until just before the menu loads
// (after 5 s), the menu's first three seconds from its first frame, then the menu settled.
constexpr int kSplashLead = 30, kSplashFrames = 258, kOpeningFrames = 180, kSettledLead = 30, kSettledFrames = 240;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Paced as the game's own loop paces them: pictures are read on a worker meanwhile, so
// they arrive after as many frames as in a real run.
void frame(Game& game, Backend& backend) {
  game.frame();
  backend.wait_for_next_frame();
}

// One stretch of frames; its CPU in % of one core at 60 frames a second.
double frames(Game& game, Backend& backend, int n, bool paced = true) {
  const double t0 = cpu_seconds();
  for (int i = 0; i < n; ++i) paced ? frame(game, backend) : game.frame();
  return (cpu_seconds() - t0) / n * 60 * 100;
}
[[gnu::noinline]] double splash_frames(Game& g, Backend& b) { return frames(g, b, kSplashFrames); }
[[gnu::noinline]] double opening_frames(Game& g, Backend& b) { return frames(g, b, kOpeningFrames); }
[[gnu::noinline]] double settled_frames(Game& g, Backend& b) { return frames(g, b, kSettledFrames); }
[[gnu::noinline]] double splash_again(Game& g, Backend& b) { return frames(g, b, kSplashFrames); }
[[gnu::noinline]] double opening_again(Game& g, Backend& b) { return frames(g, b, kOpeningFrames); }
[[gnu::noinline]] double settled_again(Game& g, Backend& b) { return frames(g, b, kSettledFrames); }
double splash_back_to_back(Game& g, Backend& b) { return frames(g, b, kSplashFrames, false); }
double opening_back_to_back(Game& g, Backend& b) { return frames(g, b, kOpeningFrames, false); }
double settled_back_to_back(Game& g, Backend& b) { return frames(g, b, kSettledFrames, false); }

using Stretch = double (*)(Game&, Backend&);

// From the splash to the settled menu; false when the splash never gives way to the menu.
bool play(Game& game, Backend& backend, Stretch splash, Stretch opening, Stretch settled, double* cpu) {
  for (int i = 0; i < kSplashLead; ++i) frame(game, backend);
  cpu[0] += splash(game, backend);
  // The splash loads the menu itself.
  for (int i = 0; i < 60 && game.scene_index() != scenes::kMenu; ++i) frame(game, backend);
  if (game.scene_index() != scenes::kMenu) return false;
  cpu[1] += opening(game, backend);
  for (int i = 0; i < kSettledLead; ++i) frame(game, backend);
  cpu[2] += settled(game, backend);
  return true;
}

void BM_SoftwareWindow(benchmark::State& state) {
  log::set_echo(false);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  assets::set_root(std::filesystem::path(MINDQUARRY_SOURCE_DIR) / "assets");
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "mq-bench-software-window";
  double cpu[3] = {}, again[3] = {}, back_to_back[3] = {};
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    SdlConfig sdl;
    sdl.width = 680;
    sdl.height = 1088;
    sdl.renderer = RendererChoice::Software;
    SdlBackend backend(sdl);
    if (!backend.ok()) {
      state.SkipWithError("no window (no display?)");
      return;
    }
    GameConfig cfg;
    cfg.data_dir = data;
    cfg.fixed_step = 1.0f / 60.0f;
    cfg.http.offline = true;
    Game game(backend, make_scene_list(), cfg);
    game.boot(0);
    bool ok = play(game, backend, splash_frames, opening_frames, settled_frames, cpu);
    if (ok) {
      game.load_scene(scenes::kSplash);
      ok = play(game, backend, splash_again, opening_again, settled_again, again);
    }
    if (ok) {
      game.load_scene(scenes::kSplash);
      ok = play(game, backend, splash_back_to_back, opening_back_to_back, settled_back_to_back, back_to_back);
    }
    if (!ok) {
      state.SkipWithError("the splash never gave way to the menu");
      return;
    }
  }
  const auto runs = static_cast<double>(state.iterations());
  const char* names[] = {"splash_cpu_pct", "opening_cpu_pct", "settled_cpu_pct"};
  for (int i = 0; i < 3; ++i) {
    state.counters[names[i]] = cpu[i] / runs;
    state.counters[std::string(names[i]) + "_again"] = again[i] / runs;
    state.counters[std::string(names[i]) + "_back_to_back"] = back_to_back[i] / runs;
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_SoftwareWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
