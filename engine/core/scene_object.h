#pragma once
// An object in a scene: name, tag, active flag, transform and components.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class Graphic;
class PanelGroup;
class RectTransform;

// The components the UI walk looks for on an object, found again only after its components
// change, so that drawing a frame casts nothing.
struct UiParts {
  bool found = false;
  RectTransform* rect = nullptr;
  PanelGroup* panel = nullptr;
  std::vector<Graphic*> graphics;
};

class SceneObject {
 public:
  SceneObject(std::string name, std::uint64_t id);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  std::string name;
  std::string tag = "Untagged";
  Transform transform{*this};

  std::uint64_t id() const { return id_; }
  // The scene that holds this object; none for an object made outside a game.
  Scene* scene() const { return scene_; }
  bool active_self() const { return active_; }
  bool active_in_hierarchy() const;
  // Deactivating stops the routines of every component below; children follow their parent.
  void set_active(bool on);
  bool destroyed() const { return destroyed_; }

  // Marks the object (its root, really) to stay when another scene loads.
  void dont_destroy_on_load();
  bool survives_loads() const;

  template <class T, class... Args>
  T& add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  template <class T>
  T* get_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy()) return nullptr;
    if (T* t = get<T>()) return t;
    for (Transform* ch : transform.children())
      if (T* t = ch->object().get_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_all_in_children(bool include_inactive = true) const {
    std::vector<T*> out;
    collect<T>(out, include_inactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Kept by the UI; cleared whenever a component is added, removed or marked destroyed.
  UiParts& ui_parts() const { return ui_parts_; }

  SceneObject* parent() const { return transform.parent() ? &transform.parent()->object() : nullptr; }
  SceneObject* child(std::size_t i) const {
    Transform* t = transform.child(i);
    return t ? &t->object() : nullptr;
  }
  // First child (any depth) with this name.
  SceneObject* find_child(std::string_view child_name) const;

 private:
  friend class Scene;
  template <class T>
  void collect(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    for (Transform* ch : transform.children()) ch->object().collect<T>(out, include_inactive);
  }
  void attach(std::unique_ptr<Component> c);
  void on_activated();
  void on_deactivated();

  std::uint64_t id_;
  Scene* scene_ = nullptr;
  bool active_ = true;
  bool destroyed_ = false;
  bool survives_ = false;
  std::vector<std::unique_ptr<Component>> components_;
  mutable UiParts ui_parts_;
};

// A template makes a fresh copy of an object each time it is called.
using Template = std::function<SceneObject&(SceneObject* parent)>;

}  // namespace engine
