#pragma once
// The game loop: owns the scene objects, runs the frame phases in order, loads scenes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/scene_list.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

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
class AnalyticsSink;

struct GameConfig {
  std::filesystem::path data_dir;
  std::string language;  // empty: ask the system
  float fixed_step = 0;  // 0: real frame time
};

class Game {
 public:
  Game(Backend& backend, SceneList scenes, GameConfig config);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game();

  // The running game; the runtime and the game's services reach it from anywhere.
  static Game& get();
  static bool exists();

  Backend& backend() { return backend_; }
  Time& time() { return time_; }
  Input& input() { return input_; }
  Settings& settings() { return *settings_; }
  Device& device() { return *device_; }
  PhysicsWorld& physics() { return *physics_; }
  AnalyticsSink& analytics() { return *analytics_; }
  void set_analytics(std::unique_ptr<AnalyticsSink> sink);
  const SceneList& scenes() const { return scenes_; }

  // Builds the first scene now (nothing drawn yet).
  void boot(int first_index = 0);
  // Runs one frame: input, starts, updates, routines, triggers, pending load, draw, present.
  void frame();
  // Frames until quit(); paced by the backend.
  int run();
  void quit(int status = 0);
  bool quitting() const { return quit_; }
  int exit_status() const { return exit_status_; }

  // A load takes effect at the end of the frame; an unknown scene logs an error and changes nothing.
  bool load_scene(int build_index);
  bool load_scene(std::string_view name);
  int scene_index() const { return scene_ ? scene_->index : -1; }
  std::string scene_name() const { return scene_ ? scene_->name() : std::string(); }
  std::uint64_t scene_loads() const { return scene_loads_; }

  SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
  SceneObject& instantiate(const Template& tmpl, SceneObject* parent = nullptr);
  // Removal happens at the end of the frame; the object stops taking part at once.
  void destroy(SceneObject& object, float delay = 0);
  void destroy(Component& component);

  SceneObject* find(std::string_view name) const;
  SceneObject* find_with_tag(std::string_view tag) const;
  std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
  template <class T>
  T* find_component() const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && !c->destroyed() && c->object().active_in_hierarchy()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_components() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && !c->destroyed()) out.push_back(t);
    return out;
  }
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Collider*>& colliders() const { return colliders_; }
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  Camera* main_camera() const;

  // Called at the start of every frame after input is read (scripted input goes here),
  // and after the frame is presented (screenshots).
  void on_frame_input(std::function<void()> hook) { input_hooks_.push_back(std::move(hook)); }
  void on_frame_presented(std::function<void()> hook) { present_hooks_.push_back(std::move(hook)); }

  // Awake of components added inside a batch waits until the batch ends, so that a builder
  // can set a component's fields before it wakes.
  void begin_batch() { ++batch_; }
  void end_batch();

  // Routine bookkeeping, used by Component.
  std::uint64_t next_routine_id() { return ++routine_ids_; }
  void routine_started(std::uint64_t id) { live_routines_.insert(id); }
  void routine_ended(std::uint64_t id) { live_routines_.erase(id); }
  bool routine_running(std::uint64_t id) const { return live_routines_.count(id) != 0; }

  // Component bookkeeping, used by SceneObject.
  void register_component(Component& c);
  void wake(Component& c);

  const DrawList& last_draw_list() const;

 private:
  struct TimedDestroy {
    std::uint64_t object_id;
    double at;
  };
  void apply_pending_load();
  void flush_destroyed();
  void destroy_now(SceneObject& o);
  void mark_destroyed(SceneObject& o);
  void build_scene(const SceneEntry& entry);
  void run_starts();
  void run_updates();
  void run_routines();
  void draw();
  void forget(Component& c);

  static Game* instance_;

  Backend& backend_;
  SceneList scenes_;
  GameConfig config_;
  Time time_;
  Input input_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<DrawList> draw_list_;
  std::unique_ptr<AnalyticsSink> analytics_;

  const SceneEntry* scene_ = nullptr;
  const SceneEntry* pending_ = nullptr;
  std::uint64_t scene_loads_ = 0;

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;
  std::vector<Component*> pending_awake_;
  std::vector<Renderer*> renderers_;
  std::vector<Collider*> colliders_;
  std::vector<Canvas*> canvases_;
  std::vector<Camera*> cameras_;
  std::vector<TimedDestroy> timed_destroys_;
  bool destroy_pending_ = false;
  int batch_ = 0;
  std::uint64_t object_ids_ = 0;
  std::uint64_t component_order_ = 0;
  std::uint64_t routine_ids_ = 0;
  std::unordered_set<std::uint64_t> live_routines_;
  std::vector<std::function<void()>> input_hooks_;
  std::vector<std::function<void()>> present_hooks_;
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
inline float delta_time() { return Game::get().time().delta(); }
inline Input& input() { return Game::get().input(); }

}  // namespace engine
