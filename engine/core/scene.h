#pragma once
// The loaded scene: its objects and components, and everything of theirs that runs later.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_list.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace engine {

class Renderer;
class Collider;
class Camera;
class Canvas;

class Scene {
 public:
  // Called for every component the scene lets go of, so that services drop what they hold of it.
  using ForgetHook = std::function<void(Component&)>;

  // `entry` is null for the empty scene a game holds before its first load.
  Scene(const SceneEntry* entry, const Time& time, ForgetHook on_forget);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  // Releases the whole world: on_destroy of what is still alive, then routines, delayed calls,
  // timed removals and objects.
  ~Scene();

  const SceneEntry* entry() const { return entry_; }
  int index() const { return entry_ ? entry_->index : -1; }
  std::string name() const { return entry_ ? entry_->name() : std::string(); }

  // Runs the entry's builder; awake of what it adds waits until it is done.
  void build();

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
  // The active camera tagged "MainCamera", or else the first active one.
  Camera* main_camera() const;

  Scheduler& scheduler() { return scheduler_; }
  const Scheduler& scheduler() const { return scheduler_; }

  // Awake of components added inside a batch waits until the batch ends, so that a builder
  // can set a component's fields before it wakes.
  void begin_batch() { ++batch_; }
  void end_batch();

  // The frame's phases over this scene, in the order the loop calls them.
  void run_starts();
  void run_updates();
  void run_routines();
  // Applies due timed removals, then frees what was removed during the frame.
  void flush_destroyed();

  // Ends the objects (all, or all but those marked to survive loads): their on_destroy runs
  // now, while this is still the current scene; they are freed with the scene.
  void end(bool spare_survivors);
  // Takes over the objects marked to survive loads (or all of them), with their routines and
  // timed removals.
  void adopt_survivors(Scene& old, bool everything = false);

 private:
  friend class SceneObject;
  void register_component(Component& c);
  void wake(Component& c);
  void mark_destroyed(SceneObject& o);
  void forget(Component& c);
  void free_objects(std::vector<std::unique_ptr<SceneObject>>& dead);

  const SceneEntry* entry_;
  const Time& time_;
  ForgetHook on_forget_;
  Scheduler scheduler_;

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;
  std::vector<Component*> pending_awake_;
  std::vector<Renderer*> renderers_;
  std::vector<Collider*> colliders_;
  std::vector<Canvas*> canvases_;
  std::vector<Camera*> cameras_;
  bool destroy_pending_ = false;
  int batch_ = 0;
  std::uint64_t object_ids_ = 0;
  std::uint64_t component_order_ = 0;
};

}  // namespace engine
