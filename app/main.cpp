// The mindquarry program: flags, the backend, the scene list, and the game loop.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string_view>

#include "app/command_line.h"
#include "app/game_settings.h"
#include "app/launcher_env.h"
#include "app/monkey.h"
#include "app/scene_list.h"
#include "app/script.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/game.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/assets.h"
#include "engine/platform/instance_lock.h"

#ifndef MINDQUARRY_VERSION
#define MINDQUARRY_VERSION "0"
#endif

int main(int argc, char** argv) {
  auto started = std::chrono::steady_clock::now();
  launcher_env::restore_caller_tunables();
  ParseResult parsed = parse_command_line({argv + 1, argv + argc});
  if (!parsed.error.empty()) {
    std::cerr << "mindquarry: " << parsed.error << "\n" << usage();
    return 2;
  }
  const Options& opt = parsed.options;
  if (opt.help) {
    std::cout << usage();
    return 0;
  }
  if (opt.version) {
    std::cout << "mindquarry " << MINDQUARRY_VERSION << "\n";
    return 0;
  }

  std::vector<ScriptStep> steps;
  if (!opt.script.empty()) {
    ScriptParse sp = load_script(opt.script);
    if (!sp.error.empty()) {
      std::cerr << "mindquarry: " << sp.error << "\n";
      return 2;
    }
    steps = std::move(sp.steps);
  }

  // One running game per data folder: two would overwrite each other's points.
  const std::filesystem::path data_dir = opt.data_dir.empty() ? default_data_dir() : opt.data_dir;
  engine::InstanceLock lock(data_dir);
  if (lock.state() == engine::InstanceLock::State::Taken) {
    std::cerr << "mindquarry: the game is already running on " << data_dir.string();
    if (lock.holder() > 0) std::cerr << " (process " << lock.holder() << ")";
    std::cerr << "; not starting a second copy\n";
    return 0;
  }
  if (lock.state() == engine::InstanceLock::State::Unlocked)
    engine::log::warning("no data folder lock (" + lock.problem() + "); a second copy would not be stopped");

  engine::log::set_tracing(opt.trace);
  engine::log::keep_lines(0);
  if (opt.seed)
    engine::random::seed(*opt.seed);
  else
    engine::random::seed_from_clock();
  engine::assets::set_root(engine::assets::locate(argv[0]));

  std::unique_ptr<engine::Backend> backend;
  if (opt.headless) {
    backend = std::make_unique<engine::HeadlessBackend>(opt.window_w > 0 ? opt.window_w : 600,
                                                        opt.window_h > 0 ? opt.window_h : 960);
  } else {
    engine::SdlConfig cfg;
    cfg.width = opt.window_w;
    cfg.height = opt.window_h;
    cfg.fullscreen = opt.fullscreen;
    cfg.renderer = opt.renderer == "gpu"        ? engine::RendererChoice::Gpu
                   : opt.renderer == "software" ? engine::RendererChoice::Software
                                                : engine::RendererChoice::Auto;
    cfg.started = started;
    cfg.icon = engine::assets::root() / "sprites" / "icon.png";
    auto sdl = std::make_unique<engine::SdlBackend>(cfg);
    if (!sdl->ok()) {
      std::cerr << "mindquarry: no window could be opened (see the log above); try --headless\n";
      return 1;
    }
    backend = std::move(sdl);
  }

  engine::GameConfig config;
  config.data_dir = data_dir;
  config.language = opt.lang;
  config.fixed_step = opt.fixed_step ? 1.0f / 60.0f : 0.0f;
  std::vector<std::string> settings = opt.settings;
  if (!opt.ads.empty()) settings.push_back("ads.sdk=" + opt.ads);
  // A settings file that cannot be read is in the log; the game plays on with the rest.
  load_game_settings(config.values, opt.config_files, settings);
  apply_http_settings(config);
  config.http.offline = opt.offline;
  engine::Game game(*backend, make_scene_list(), config);

  if (!opt.scene.empty()) {
    const engine::SceneEntry* target = nullptr;
    int index = 0;
    auto [p, ec] = std::from_chars(opt.scene.data(), opt.scene.data() + opt.scene.size(), index);
    // A scene may be named by a number ("15"): an index that exists wins, then the name.
    if (ec == std::errc() && p == opt.scene.data() + opt.scene.size()) target = game.scenes().find(index);
    if (!target) target = game.scenes().find(opt.scene);
    if (!target) {
      std::cerr << "mindquarry: no scene " << shown(opt.scene) << "\n" << usage();
      return 2;
    }
    // The splash scene's surviving objects are made first, then the chosen scene replaces it.
    game.boot(0);
    game.load_scene(target->index);
  } else {
    game.boot(0);
  }

  // For the bench: MINDQUARRY_FRAME_TIMES=1 prints when each frame starts, so the longest
  // frame can be read from the gaps between them.
  if (const char* v = std::getenv("MINDQUARRY_FRAME_TIMES"); v && std::string_view(v) == "1") {
    game.on_frame_input([started] {
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      std::fprintf(stderr, "frame start %.3f ms\n", ms);
    });
  }

  ScriptPlayer player(std::move(steps));
  player.attach(game);
  std::unique_ptr<Monkey> monkey;
  if (opt.monkey) {
    std::uint64_t seed = opt.seed ? *opt.seed : std::random_device{}();
    engine::log::info("monkey: seed " + std::to_string(seed));
    monkey = std::make_unique<Monkey>(seed);
    monkey->attach(game);
  }
  if (opt.quit_after) {
    double limit = *opt.quit_after;
    game.on_frame_presented([&game, limit] {
      // Real time: a run ends on time even while an advert holds the game clock.
      if (game.time().real_now() >= limit) game.quit(0);
    });
  } else if (opt.headless) {
    engine::log::warning("headless run without --quit-after: it runs until it is stopped");
  }
  int status = game.run();
  // What is still alive at the end, so a soak can tell growth from a steady state.
  if (monkey) monkey->report(game);
  return status;
}
