#pragma once
// Drives the real game on the headless backend: step frames, touch world points, press back,
// then read back what a player would see or the game would keep.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend/headless/headless_backend.h"
#include "engine/engine.h"

struct HarnessDef {
  std::uint64_t seed = 1;
  int width = 720, height = 1280;
  std::string language = "en";
  // Keep this data folder (and do not remove it) instead of a fresh temporary one.
  std::filesystem::path data_dir;
  // Tests never reach past this machine: offline unless a test points the addresses at its
  // own server on 127.0.0.1 and turns this off.
  bool offline = true;
  // key=value over the shipped settings.
  std::vector<std::string> settings;
};

class Harness {
 public:
  explicit Harness(HarnessDef def = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  engine::Game& game() { return *game_; }
  engine::HeadlessBackend& backend() { return *backend_; }
  engine::Settings& settings() { return game_->settings(); }
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // Builds the splash scene (its surviving objects stay) and runs its first frame, then brings
  // in `scene` built and not yet started.
  void start_at(std::string_view scene);
  void start_at(int build_index);
  // Builds the splash scene only; nothing has run yet.
  void boot();
  // Ends this game and starts a fresh one on the same data folder, as a relaunch does.
  void restart();

  void step(int frames = 1);
  void step_seconds(double seconds);
  // Steps until `done` holds or `max_seconds` of game time pass; returns whether it held.
  bool step_until(const std::function<bool()>& done, double max_seconds = 30);
  double now() const { return game_->time().now(); }

  // A touch at a world point: down in the next frame, up in the one after.
  void tap(engine::Vec2 world);
  void press(engine::Vec2 world);
  void release(engine::Vec2 world);
  // Touches the centre of a UI element (by object name); false when there is none.
  bool click(std::string_view ui_object_name);
  void back();

  engine::SceneObject* find(std::string_view name) const { return game_->find(name); }
  int scene() const { return game_->scene_index(); }
  // Texts drawn in the last frame.
  std::vector<std::string> texts() const;
  bool shows_text(std::string_view fragment) const;
  const std::vector<engine::PlayedClip>& played() const { return backend_->played(); }
  // How often the clip with this label ("effects 3") has played since the start or the last clear.
  int times_played(std::string_view label) const;

 private:
  void make_game();
  void queue(std::function<void(engine::Input&)> action);

  HarnessDef def_;
  std::filesystem::path data_dir_;
  bool own_dir_ = false;
  std::unique_ptr<engine::HeadlessBackend> backend_;
  std::unique_ptr<engine::Game> game_;
  std::vector<std::function<void(engine::Input&)>> next_frame_;
  std::vector<std::function<void(engine::Input&)>> after_;
};

engine::Vec2 world_to_screen(engine::Vec2 world);
