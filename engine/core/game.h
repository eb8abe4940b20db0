#pragma once
// The game loop: holds the services and the loaded scene, runs the frame phases in order, loads scenes.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/scene_list.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/config.h"
#include "engine/platform/http.h"

namespace engine {

class Backend;
class Settings;
class Device;
class Renderer;
class Collider;
class Camera;
class Canvas;
class PhysicsWorld;
struct DrawList;
class WorldDraw;
class AnalyticsSink;
class UiInput;

struct GameConfig {
  std::filesystem::path data_dir;
  std::string language;  // empty: ask the system
  float fixed_step = 0;  // 0: real frame time
  HttpConfig http;
  // Addresses, advert ids and other values the game reads and never writes.
  Config values;
};

class Game {
 public:
  Game(Backend& backend, SceneList scenes, GameConfig config);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game();

  // The running game; game code reaches it from anywhere. Inside the engine, pieces are handed
  // what they need (a component reaches its scene through its object).
  static Game& get();
  static bool exists();

  Backend& backend() { return backend_; }
  Time& time() { return time_; }
  Input& input() { return input_; }
  Settings& settings() { return *settings_; }
  Device& device() { return *device_; }
  PhysicsWorld& physics() { return *physics_; }
  AnalyticsSink& analytics() { return *analytics_; }
  Http& http() { return *http_; }
  const Config& config() const { return config_.values; }
  Config& config() { return config_.values; }
  void set_analytics(std::unique_ptr<AnalyticsSink> sink);
  const SceneList& scenes() const { return scenes_; }

  // Builds the first scene now (nothing drawn yet).
  void boot(int first_index = 0);
  // Runs one frame: input, a pending load, starts, updates, routines, triggers, draw, present.
  void frame();
  // Frames until quit(); paced by the backend.
  int run();
  void quit(int status = 0);
  bool quitting() const { return quit_; }
  int exit_status() const { return exit_status_; }

  // A load takes effect at the start of the next frame, so that the new scene's objects start
  // and update before it is first drawn; an unknown scene logs an error and changes nothing.
  bool load_scene(int build_index);
  bool load_scene(std::string_view name);
  // Brings in a scene asked for at once, built and not yet started (a test harness's start).
  void apply_pending_load();
  int scene_index() const { return scene_->index(); }
  std::string scene_name() const { return scene_->name(); }
  std::uint64_t scene_loads() const { return scene_loads_; }

  // The loaded scene holds the world; the calls below reach it on the game's behalf.
  Scene& scene() { return *scene_; }
  const Scene& scene() const { return *scene_; }

  SceneObject& create_object(std::string name, SceneObject* parent = nullptr) {
    return scene_->create_object(std::move(name), parent);
  }
  SceneObject& instantiate(const Template& tmpl, SceneObject* parent = nullptr) {
    return scene_->instantiate(tmpl, parent);
  }
  // Removal happens at the end of the frame; the object stops taking part at once.
  void destroy(SceneObject& object, float delay = 0) { scene_->destroy(object, delay); }
  void destroy(Component& component) { scene_->destroy(component); }

  SceneObject* find(std::string_view name) const { return scene_->find(name); }
  SceneObject* find_with_tag(std::string_view tag) const { return scene_->find_with_tag(tag); }
  std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const { return scene_->find_all_with_tag(tag); }
  template <class T>
  T* find_component() const {
    return scene_->find_component<T>();
  }
  template <class T>
  std::vector<T*> find_components() const {
    return scene_->find_components<T>();
  }
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return scene_->objects(); }
  const std::vector<Renderer*>& renderers() const { return scene_->renderers(); }
  const std::vector<Collider*>& colliders() const { return scene_->colliders(); }
  const std::vector<Canvas*>& canvases() const { return scene_->canvases(); }
  Camera* main_camera() const { return scene_->main_camera(); }

  // Called at the start of every frame after input is read (scripted input goes here),
  // and after the frame is presented (screenshots).
  void on_frame_input(std::function<void()> hook) { input_hooks_.push_back(std::move(hook)); }
  void on_frame_presented(std::function<void()> hook) { present_hooks_.push_back(std::move(hook)); }
  // Called after every input hook, before the UI and the updates see the input: a modal overlay
  // (a full-screen advert, the consent window) takes the frame's touches here.
  void on_frame_input_filter(std::function<void()> hook) { input_filters_.push_back(std::move(hook)); }

  const DrawList& last_draw_list() const;

 private:
  void build_scene(const SceneEntry& entry, bool keep_everything);
  std::unique_ptr<Scene> make_scene(const SceneEntry* entry);
  void draw();

  static Game* instance_;

  Backend& backend_;
  SceneList scenes_;
  GameConfig config_;
  Time time_;
  Input input_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<UiInput> ui_input_;
  std::unique_ptr<DrawList> draw_list_;
  std::unique_ptr<WorldDraw> world_draw_;
  std::unique_ptr<AnalyticsSink> analytics_;
  std::unique_ptr<Http> http_;

  std::unique_ptr<Scene> scene_;
  const SceneEntry* pending_ = nullptr;
  std::uint64_t scene_loads_ = 0;

  std::vector<std::function<void()>> input_hooks_;
  std::vector<std::function<void()>> present_hooks_;
  // A deque: a filter may add another while it runs, and the running one must stay put.
  std::deque<std::function<void()>> input_filters_;
  bool quit_ = false;
  int exit_status_ = 0;
};

// Shortcuts to the running game.
inline SceneObject& create_object(std::string name, SceneObject* parent = nullptr) {
  return Game::get().create_object(std::move(name), parent);
}
inline SceneObject& instantiate(const Template& tmpl, SceneObject* parent = nullptr) {
  return Game::get().instantiate(tmpl, parent);
}
inline void destroy(SceneObject& o, float delay = 0) { Game::get().destroy(o, delay); }
// Zero while the game is paused.
inline float delta_time() { return Game::get().time().delta(); }
// Goes on while the game is paused.
inline float real_delta_time() { return Game::get().time().real_delta(); }
inline Input& input() { return Game::get().input(); }

}  // namespace engine
