/*
 * Passes activation changes down the object tree and hands new components to the scene. Routines
 * stop, or components not yet awake are woken, only when the state through the whole parent chain
 * changes. Survival of loads is read from the root, so a tree stays or goes as one.
 */
#include "engine/core/scene_object.h"

#include "engine/core/scene.h"

namespace engine {

SceneObject::SceneObject(std::string n, std::uint64_t id) : name(std::move(n)), id_(id) {}

SceneObject::~SceneObject() {
  if (transform.parent_) transform.set_parent(nullptr, false);
  // Children are not owned here; without this their parent pointer would dangle.
  for (Transform* ch : transform.children_) ch->parent_ = nullptr;
}

bool SceneObject::active_in_hierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent())
    if (!o->active_ || o->destroyed_) return false;
  return true;
}

void SceneObject::set_active(bool on) {
  if (active_ == on) return;
  // Under an inactive parent both readings are false, so only the flag changes.
  bool was = active_in_hierarchy();
  active_ = on;
  bool now = active_in_hierarchy();
  if (was && !now) on_deactivated();
  if (!was && now) on_activated();
}

void SceneObject::on_deactivated() {
  for (auto& c : components_) c->stop_all_routines();
  for (Transform* ch : transform.children())
    if (ch->object().active_) ch->object().on_deactivated();
}

void SceneObject::on_activated() {
  if (scene_)
    for (auto& c : components_)
      if (!c->awoken_) scene_->wake(*c);
  for (Transform* ch : transform.children())
    if (ch->object().active_) ch->object().on_activated();
}

void SceneObject::dont_destroy_on_load() {
  SceneObject* root = this;
  while (root->parent()) root = root->parent();
  root->survives_ = true;
}

bool SceneObject::survives_loads() const {
  const SceneObject* root = this;
  while (root->parent()) root = root->parent();
  return root->survives_;
}

SceneObject* SceneObject::find_child(std::string_view child_name) const {
  for (Transform* ch : transform.children())
    if (ch->object().name == child_name) return &ch->object();
  // Deeper levels come second, so a direct child wins over a grandchild of the same name.
  for (Transform* ch : transform.children())
    if (SceneObject* f = ch->object().find_child(child_name)) return f;
  return nullptr;
}

void SceneObject::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  // Taken before the move below, which leaves `c` empty.
  Component& ref = *c;
  components_.push_back(std::move(c));
  ui_parts_.found = false;
  if (scene_) scene_->register_component(ref);
}

}  // namespace engine
