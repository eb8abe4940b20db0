/*
 * Owns a scene's objects, lists their components by kind, and drives those through awake, start,
 * update and routines. Creation inside a batch holds awake back until the outermost batch ends.
 * Destruction takes two steps: marking runs on_destroy and stops routines, and flush_destroyed
 * later drops the marked items from the lists and frees them, so pointers stay valid in between.
 * On a change of scene, end can spare the survivors and adopt_survivors moves them into the new
 * scene along with their ids, routines and timed removals.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {
// Runs a hook of the game's code; an error stops that hook only, as the game expects.
template <class F>
void guarded(Component& c, const char* what, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log::error(std::string(what) + " of " + c.object().name + ": " + e.what());
  }
}

// Compares plain addresses, so it relies on the Component part lying at the start of each listed
// type.
template <class T>
void erase_value(std::vector<T*>& v, const void* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

// Moves the entries of `from` whose object now lives in `to_scene` over to `to`, keeping order.
template <class T>
void move_survivors(std::vector<T*>& from, std::vector<T*>& to, const Scene* to_scene) {
  // Works only once the surviving objects' scene_ has been set to the new scene.
  auto moved = [&](T* c) { return c->object().scene() == to_scene; };
  for (T* c : from)
    if (moved(c)) to.push_back(c);
  from.erase(std::remove_if(from.begin(), from.end(), moved), from.end());
}
}  // namespace

Scene::Scene(const SceneEntry* entry, const Time& time, ForgetHook on_forget)
    : entry_(entry), time_(time), on_forget_(std::move(on_forget)), scheduler_(time) {}

Scene::~Scene() {
  // Hooks run first, while all objects still exist; then routines are destroyed and the lists
  // emptied, and the objects are freed last.
  end(false);
  for (Component* c : components_) {
    if (on_forget_) on_forget_(*c);
    c->destroy_routines();
  }
  components_.clear();
  renderers_.clear();
  colliders_.clear();
  canvases_.clear();
  cameras_.clear();
  pending_awake_.clear();
  std::vector<std::unique_ptr<SceneObject>> dead = std::move(objects_);
  free_objects(dead);
}

void Scene::build() {
  if (!entry_) return;
  log::trace("load scene " + std::to_string(entry_->index) + " " + entry_->name());
  begin_batch();
  try {
    if (entry_->build) entry_->build();
  } catch (const std::exception& e) {
    log::error("building scene " + entry_->name() + ": " + e.what());
  }
  // Outside the try, so whatever was built before an error still wakes.
  end_batch();
}

SceneObject& Scene::create_object(std::string name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(std::move(name), ++object_ids_));
  SceneObject& o = *objects_.back();
  o.scene_ = this;
  if (parent) o.transform.set_parent(&parent->transform, false);
  return o;
}

SceneObject& Scene::instantiate(const Template& tmpl, SceneObject* parent) {
  begin_batch();
  SceneObject* made = nullptr;
  try {
    made = &tmpl(parent);
  } catch (...) {
    // The batch must close on failure too; otherwise the count would never return to zero and
    // later components would queue without waking.
    end_batch();
    throw;
  }
  end_batch();
  return *made;
}

void Scene::end_batch() {
  if (--batch_ > 0) return;
  batch_ = 0;
  // Waking may add components; they join the queue and wake in turn.
  for (std::size_t i = 0; i < pending_awake_.size(); ++i) {
    Component* c = pending_awake_[i];
    if (!c->destroyed_ && !c->awoken_ && c->object().active_in_hierarchy()) {
      // Set before the hook runs: a batch that ends inside awake walks this same queue and must
      // not wake the component again.
      c->awoken_ = true;
      guarded(*c, "awake", [&] { c->awake(); });
    }
  }
  pending_awake_.clear();
}

void Scene::register_component(Component& c) {
  c.order_ = ++component_order_;
  components_.push_back(&c);
  // A component joins each list whose type it matches. A list added here also needs a line in
  // forget, adopt_survivors and the destructor, or it would keep dangling pointers.
  if (auto* r = dynamic_cast<Renderer*>(&c)) renderers_.push_back(r);
  if (auto* col = dynamic_cast<Collider*>(&c)) colliders_.push_back(col);
  if (auto* cv = dynamic_cast<Canvas*>(&c)) canvases_.push_back(cv);
  if (auto* cam = dynamic_cast<Camera*>(&c)) cameras_.push_back(cam);
  // Comes last, so that awake already finds the component in the scene's lists.
  wake(c);
}

void Scene::wake(Component& c) {
  if (c.awoken_ || c.destroyed_) return;
  if (batch_ > 0) {
    pending_awake_.push_back(&c);
    return;
  }
  // Left unawoken here, the component needs another wake call once its object is active.
  if (!c.object().active_in_hierarchy()) return;
  c.awoken_ = true;
  guarded(c, "awake", [&] { c.awake(); });
}

// The first active camera tagged MainCamera wins, wherever it stands in the list; failing that,
// the first active one, and null when there is none.
Camera* Scene::main_camera() const {
  Camera* first = nullptr;
  for (Camera* c : cameras_) {
    if (!c->is_active_and_enabled()) continue;
    if (c->object().tag == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

// Goes through the object's components and then its children, recursively, and frees nothing.
// Flags are set before the hooks, so a hook that destroys the same object or component again
// returns at once. Components that never awoke get no on_destroy.
void Scene::mark_destroyed(SceneObject& o) {
  if (o.destroyed_) return;
  o.destroyed_ = true;
  o.ui_parts_.found = false;
  for (auto& c : o.components_) {
    if (!c->destroyed_) {
      c->destroyed_ = true;
      if (c->awoken_) guarded(*c, "on_destroy", [&] { c->on_destroy(); });
    }
    c->stop_all_routines();
  }
  for (Transform* ch : o.transform.children()) mark_destroyed(ch->object());
}

void Scene::destroy(SceneObject& object, float delay) {
  if (delay > 0) {
    // Only the id is kept, so an object that is gone before the delay ends is simply not found.
    scheduler_.remove_later(object.id(), delay);
    return;
  }
  if (object.destroyed_) return;
  // Detach now so the object leaves its parent's children at once, as a player would see it.
  mark_destroyed(object);
  destroy_pending_ = true;
}

void Scene::destroy(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  c.object().ui_parts_.found = false;
  if (c.awoken_) guarded(c, "on_destroy", [&] { c.on_destroy(); });
  c.stop_all_routines();
  destroy_pending_ = true;
}

// Must run while the component is still alive, since the lists hold bare pointers that would
// otherwise outlast it.
void Scene::forget(Component& c) {
  erase_value(components_, &c);
  erase_value(renderers_, &c);
  erase_value(colliders_, &c);
  erase_value(canvases_, &c);
  erase_value(cameras_, &c);
  erase_value(pending_awake_, &c);
  if (on_forget_) on_forget_(c);
  c.destroy_routines();
}

void Scene::free_objects(std::vector<std::unique_ptr<SceneObject>>& dead) {
  // Cut parent links among the dead before freeing, so no destructor walks a freed parent.
  for (auto& o : dead)
    if (o) o->transform.set_parent(nullptr, false);
  dead.clear();
}

void Scene::flush_destroyed() {
  for (std::uint64_t id : scheduler_.take_due_removals())
    for (auto& o : objects_)
      if (o->id() == id && !o->destroyed_) {
        mark_destroyed(*o);
        destroy_pending_ = true;
      }
  if (!destroy_pending_) return;
  // Cleared before the work, so a destroy called while forgetting sets it again for the next
  // flush.
  destroy_pending_ = false;
  // Removed components of live objects first.
  for (auto& o : objects_) {
    if (o->destroyed_) continue;
    auto& comps = o->components_;
    // Forgetting comes before the erase below, which deletes the components.
    for (auto& c : comps)
      if (c->destroyed_) forget(*c);
    auto gone = std::remove_if(comps.begin(), comps.end(), [](auto& c) { return c->destroyed_; });
    if (gone == comps.end()) continue;
    comps.erase(gone, comps.end());
    o->ui_parts_.found = false;
  }
  // Then whole objects: children before parents is not needed, links are cut on destruction.
  std::vector<std::unique_ptr<SceneObject>> dead;
  for (auto& o : objects_)
    if (o->destroyed_) {
      for (auto& c : o->components_) forget(*c);
      dead.push_back(std::move(o));
    }
  // The objects moved to the dead list left null pointers behind; these are dropped here.
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  free_objects(dead);
}

void Scene::run_starts() {
  // The count is fixed up front, so components added by a hook wait for the next pass; the second
  // bound holds if the list shrinks meanwhile.
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->started_ || !c->awoken_ || !c->is_active_and_enabled()) continue;
    c->started_ = true;
    guarded(*c, "start", [&] { c->start(); });
  }
}

void Scene::run_updates() {
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i];
    // Until run_starts has reached a component, it gets no update.
    if (!c->started_ || !c->is_active_and_enabled()) continue;
    guarded(*c, "update", [&] { c->update(); });
  }
}

void Scene::run_routines() {
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->routines_.empty() || c->destroyed_) continue;
    c->tick_routines();
  }
}

void Scene::end(bool spare_survivors) {
  // By index: an on_destroy hook may still add objects.
  for (std::size_t i = 0; i < objects_.size(); ++i)
    if (!spare_survivors || !objects_[i]->survives_loads()) mark_destroyed(*objects_[i]);
}

// Must run before this scene creates objects of its own, because it overwrites the id counters and
// ids could then repeat.
void Scene::adopt_survivors(Scene& old, bool everything) {
  // Names go on from the old scene, so that handles and timed removals never mix two objects up.
  object_ids_ = old.object_ids_;
  component_order_ = old.component_order_;
  scheduler_.continue_ids(old.scheduler_);
  std::unordered_set<std::uint64_t> kept;
  for (auto& o : old.objects_)
    if (everything || o->survives_loads()) {
      o->scene_ = this;
      kept.insert(o->id());
      objects_.push_back(std::move(o));
    }
  old.objects_.erase(std::remove(old.objects_.begin(), old.objects_.end(), nullptr), old.objects_.end());
  // Moving the entries out matters as much as adding them here: the old scene's destructor forgets
  // every component still on its list.
  move_survivors(old.components_, components_, this);
  move_survivors(old.renderers_, renderers_, this);
  move_survivors(old.colliders_, colliders_, this);
  move_survivors(old.canvases_, canvases_, this);
  move_survivors(old.cameras_, cameras_, this);
  move_survivors(old.pending_awake_, pending_awake_, this);
  // The new scheduler has to learn of the routines still under way; cancelled and finished ones
  // are left out.
  for (Component* c : components_)
    for (auto& slot : c->routines_)
      if (!slot.cancelled && !slot.routine.done()) scheduler_.adopt_routine(slot.id);
  // Takes over only the timed removals of objects that moved.
  scheduler_.take_removals(old.scheduler_, [&](std::uint64_t id) { return kept.count(id) != 0; });
  // A survivor removed during the frame is freed by this scene's next flush.
  destroy_pending_ = true;
}

// Searches in list order and skips inactive objects, so a name that exists only on an inactive
// object gives null.
SceneObject* Scene::find(std::string_view name) const {
  for (auto& o : objects_)
    if (o->name == name && o->active_in_hierarchy()) return o.get();
  return nullptr;
}

SceneObject* Scene::find_with_tag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->tag == tag && o->active_in_hierarchy()) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Scene::find_all_with_tag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o->tag == tag && o->active_in_hierarchy()) out.push_back(o.get());
  return out;
}

}  // namespace engine
