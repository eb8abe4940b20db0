#include "engine/core/game.h"

#include <stdexcept>

#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/assets.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "engine/render/world_draw.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {

Game* Game::instance_ = nullptr;

Game::Game(Backend& backend, SceneList scenes, GameConfig config)
    : backend_(backend), scenes_(std::move(scenes)), config_(std::move(config)) {
  if (instance_) throw std::logic_error("only one game runs at a time");
  instance_ = this;
  // Log lines keep real time: they stay in order while the game clock is paused.
  log::set_clock(time_.real_clock());
  time_.set_fixed_step(config_.fixed_step);
  settings_ =
      std::make_unique<Settings>(config_.data_dir.empty() ? std::filesystem::path() : config_.data_dir / "settings.db");
  device_ = std::make_unique<Device>(backend_, config_.language, [this] { quit(0); });
  physics_ = std::make_unique<PhysicsWorld>();
  ui_input_ = std::make_unique<UiInput>();
  draw_list_ = std::make_unique<DrawList>();
  world_draw_ = std::make_unique<WorldDraw>();
  if (config_.data_dir.empty())
    analytics_ = std::make_unique<NullAnalyticsSink>();
  else
    analytics_ = std::make_unique<FileAnalyticsSink>(config_.data_dir / "analytics.jsonl");
  http_ = std::make_unique<Http>(config_.http);
  scene_ = make_scene(nullptr);
}

void Game::set_analytics(std::unique_ptr<AnalyticsSink> sink) { analytics_ = std::move(sink); }

Game::~Game() {
  // On_destroy hooks run while the game and its scene are still whole.
  scene_->end(false);
  scene_.reset();
  // Requests still running are dropped; no answer comes after the game.
  http_.reset();
  assets::clear_cache();
  log::set_clock(nullptr);
  instance_ = nullptr;
}

Game& Game::get() {
  if (!instance_) throw std::logic_error("no game is running");
  return *instance_;
}

bool Game::exists() { return instance_ != nullptr; }

std::unique_ptr<Scene> Game::make_scene(const SceneEntry* entry) {
  // Services drop what they hold of a component the scene lets go of.
  return std::make_unique<Scene>(entry, time_, [this](Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) physics_->forget(col);
    ui_input_->forget(&c);
  });
}

void Game::boot(int first_index) {
  const SceneEntry* e = scenes_.find(first_index);
  if (!e) {
    log::error("no scene with build index " + std::to_string(first_index));
    return;
  }
  // Objects made before the first scene stay, as if its builder had made them.
  build_scene(*e, true);
}

void Game::build_scene(const SceneEntry& entry, bool keep_everything) {
  std::unique_ptr<Scene> next = make_scene(&entry);
  next->adopt_survivors(*scene_, keep_everything);
  // The old scene goes here, with everything of it that was not marked to survive.
  scene_ = std::move(next);
  ++scene_loads_;
  scene_->build();
}

bool Game::load_scene(int build_index) {
  const SceneEntry* e = scenes_.find(build_index);
  if (!e) {
    log::error("cannot load scene: no scene with build index " + std::to_string(build_index));
    return false;
  }
  pending_ = e;
  return true;
}

bool Game::load_scene(std::string_view name) {
  const SceneEntry* e = scenes_.find(name);
  if (!e) {
    log::error("cannot load scene: no scene named \"" + std::string(name) + "\"");
    return false;
  }
  pending_ = e;
  return true;
}

void Game::quit(int status) {
  quit_ = true;
  exit_status_ = status;
}

void Game::apply_pending_load() {
  if (!pending_) return;
  const SceneEntry* next = pending_;
  pending_ = nullptr;
  scene_->end(true);
  build_scene(*next, false);
}

void Game::draw() {
  DrawList& list = *draw_list_;
  list.items.clear();
  list.scene = scene_loads_;
  Vec2 screen{static_cast<float>(backend_.screen_width()), static_cast<float>(backend_.screen_height())};
  world_draw_->emit(scene_->main_camera(), scene_->renderers(), screen, list);
  emit_ui(scene_->canvases(), screen.y, list.items);
}

const DrawList& Game::last_draw_list() const { return *draw_list_; }

void Game::frame() {
  time_.advance(backend_.frame_seconds());
  input_.begin_frame();
  if (!backend_.poll(input_)) quit(0);
  for (auto& hook : input_hooks_) hook();
  for (std::size_t i = 0; i < input_filters_.size(); ++i) input_filters_[i]();
  // Web answers arrive here, between frames, on the main thread.
  http_->deliver();
  // A scene asked for comes in before anything else of the frame runs, so that its objects
  // start and update once before they are first drawn: drawn as built, the menu showed its
  // finished layout for a frame before its opening began.
  apply_pending_load();
  ui_input_->process();
  scene_->run_starts();
  scene_->run_updates();
  scene_->run_routines();
  physics_->step_triggers();
  scene_->flush_destroyed();
  draw();
  backend_.present(*draw_list_);
  for (auto& hook : present_hooks_) hook();
}

int Game::run() {
  while (!quit_) {
    frame();
    if (!quit_) backend_.wait_for_next_frame();
  }
  return exit_status_;
}

}  // namespace engine
