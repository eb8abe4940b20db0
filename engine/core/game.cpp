#include "engine/core/game.h"

#include <algorithm>
#include <stdexcept>

#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/assets.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {

Game* Game::instance_ = nullptr;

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

UiInput& ui_input() {
  static UiInput ui;
  return ui;
}

template <class T>
void erase_value(std::vector<T*>& v, const void* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace

Game::Game(Backend& backend, SceneList scenes, GameConfig config)
    : backend_(backend), scenes_(std::move(scenes)), config_(std::move(config)) {
  if (instance_) throw std::logic_error("only one game runs at a time");
  instance_ = this;
  log::set_clock(time_.clock());
  time_.set_fixed_step(config_.fixed_step);
  settings_ = std::make_unique<Settings>(config_.data_dir.empty() ? std::filesystem::path()
                                                                  : config_.data_dir / "settings.db");
  device_ = std::make_unique<Device>(backend_, config_.language, [this] { quit(0); });
  physics_ = std::make_unique<PhysicsWorld>();
  draw_list_ = std::make_unique<DrawList>();
  if (config_.data_dir.empty())
    analytics_ = std::make_unique<NullAnalyticsSink>();
  else
    analytics_ = std::make_unique<FileAnalyticsSink>(config_.data_dir / "analytics.jsonl");
}

void Game::set_analytics(std::unique_ptr<AnalyticsSink> sink) { analytics_ = std::move(sink); }

Game::~Game() {
  for (auto& o : objects_) mark_destroyed(*o);
  for (Component* c : components_) c->destroy_routines();
  objects_.clear();
  components_.clear();
  ui_input() = UiInput{};
  assets::clear_cache();
  log::set_clock(nullptr);
  instance_ = nullptr;
}

Game& Game::get() {
  if (!instance_) throw std::logic_error("no game is running");
  return *instance_;
}

bool Game::exists() { return instance_ != nullptr; }

void Game::boot(int first_index) {
  const SceneEntry* e = scenes_.find(first_index);
  if (!e) {
    log::error("no scene with build index " + std::to_string(first_index));
    return;
  }
  build_scene(*e);
}

void Game::build_scene(const SceneEntry& entry) {
  scene_ = &entry;
  ++scene_loads_;
  log::trace("load scene " + std::to_string(entry.index) + " " + entry.name());
  begin_batch();
  try {
    if (entry.build) entry.build();
  } catch (const std::exception& e) {
    log::error("building scene " + entry.name() + ": " + e.what());
  }
  end_batch();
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

SceneObject& Game::create_object(std::string name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(std::move(name), ++object_ids_));
  SceneObject& o = *objects_.back();
  if (parent) o.transform.set_parent(&parent->transform, false);
  return o;
}

SceneObject& Game::instantiate(const Template& tmpl, SceneObject* parent) {
  begin_batch();
  SceneObject* made = nullptr;
  try {
    made = &tmpl(parent);
  } catch (...) {
    end_batch();
    throw;
  }
  end_batch();
  return *made;
}

void Game::end_batch() {
  if (--batch_ > 0) return;
  batch_ = 0;
  // Waking may add components; they join the queue and wake in turn.
  for (std::size_t i = 0; i < pending_awake_.size(); ++i) {
    Component* c = pending_awake_[i];
    if (!c->destroyed_ && !c->awoken_ && c->object().active_in_hierarchy()) {
      c->awoken_ = true;
      guarded(*c, "awake", [&] { c->awake(); });
    }
  }
  pending_awake_.clear();
}

void Game::register_component(Component& c) {
  c.order_ = ++component_order_;
  components_.push_back(&c);
  if (auto* r = dynamic_cast<Renderer*>(&c)) renderers_.push_back(r);
  if (auto* col = dynamic_cast<Collider*>(&c)) colliders_.push_back(col);
  if (auto* cv = dynamic_cast<Canvas*>(&c)) canvases_.push_back(cv);
  if (auto* cam = dynamic_cast<Camera*>(&c)) cameras_.push_back(cam);
  wake(c);
}

void Game::wake(Component& c) {
  if (c.awoken_ || c.destroyed_) return;
  if (batch_ > 0) {
    pending_awake_.push_back(&c);
    return;
  }
  if (!c.object().active_in_hierarchy()) return;
  c.awoken_ = true;
  guarded(c, "awake", [&] { c.awake(); });
}

Camera* Game::main_camera() const {
  Camera* first = nullptr;
  for (Camera* c : cameras_) {
    if (!c->is_active_and_enabled()) continue;
    if (c->object().tag == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

void Game::mark_destroyed(SceneObject& o) {
  if (o.destroyed_) return;
  o.destroyed_ = true;
  for (auto& c : o.components_) {
    if (!c->destroyed_) {
      c->destroyed_ = true;
      if (c->awoken_) guarded(*c, "on_destroy", [&] { c->on_destroy(); });
    }
    c->stop_all_routines();
  }
  for (Transform* ch : o.transform.children()) mark_destroyed(ch->object());
}

void Game::destroy(SceneObject& object, float delay) {
  if (delay > 0) {
    timed_destroys_.push_back({object.id(), time_.now() + delay});
    return;
  }
  if (object.destroyed_) return;
  // Detach now so the object leaves its parent's children at once, as a player would see it.
  mark_destroyed(object);
  destroy_pending_ = true;
}

void Game::destroy(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  if (c.awoken_) guarded(c, "on_destroy", [&] { c.on_destroy(); });
  c.stop_all_routines();
  destroy_pending_ = true;
}

void Game::forget(Component& c) {
  erase_value(components_, &c);
  erase_value(renderers_, &c);
  erase_value(colliders_, &c);
  erase_value(canvases_, &c);
  erase_value(cameras_, &c);
  erase_value(pending_awake_, &c);
  if (auto* col = dynamic_cast<Collider*>(&c)) physics_->forget(col);
  ui_input().forget(&c);
  c.destroy_routines();
}

void Game::flush_destroyed() {
  if (!timed_destroys_.empty()) {
    for (auto it = timed_destroys_.begin(); it != timed_destroys_.end();) {
      if (it->at <= time_.now() + 1e-9) {
        for (auto& o : objects_)
          if (o->id() == it->object_id && !o->destroyed_) {
            mark_destroyed(*o);
            destroy_pending_ = true;
          }
        it = timed_destroys_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (!destroy_pending_) return;
  destroy_pending_ = false;
  // Removed components of live objects first.
  for (auto& o : objects_) {
    if (o->destroyed_) continue;
    auto& comps = o->components_;
    for (auto& c : comps)
      if (c->destroyed_) forget(*c);
    comps.erase(std::remove_if(comps.begin(), comps.end(), [](auto& c) { return c->destroyed_; }), comps.end());
  }
  // Then whole objects: children before parents is not needed, links are cut on destruction.
  std::vector<std::unique_ptr<SceneObject>> dead;
  for (auto& o : objects_)
    if (o->destroyed_) {
      for (auto& c : o->components_) forget(*c);
      dead.push_back(std::move(o));
    }
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  // Cut parent links among the dead before freeing, so no destructor walks a freed parent.
  for (auto& o : dead) o->transform.set_parent(nullptr, false);
  dead.clear();
}

void Game::apply_pending_load() {
  if (!pending_) return;
  const SceneEntry* next = pending_;
  pending_ = nullptr;
  for (auto& o : objects_)
    if (!o->survives_loads()) mark_destroyed(*o);
  for (auto& o : objects_)
    if (!o->survives_loads()) timed_destroys_.erase(std::remove_if(timed_destroys_.begin(), timed_destroys_.end(),
                                                                   [&](const TimedDestroy& t) { return t.object_id == o->id(); }),
                                                    timed_destroys_.end());
  destroy_pending_ = true;
  flush_destroyed();
  build_scene(*next);
}

void Game::run_starts() {
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->started_ || !c->awoken_ || !c->is_active_and_enabled()) continue;
    c->started_ = true;
    guarded(*c, "start", [&] { c->start(); });
  }
}

void Game::run_updates() {
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c->started_ || !c->is_active_and_enabled()) continue;
    guarded(*c, "update", [&] { c->update(); });
  }
}

void Game::run_routines() {
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->routines_.empty() || c->destroyed_) continue;
    c->tick_routines();
  }
}

void Game::draw() {
  DrawList& list = *draw_list_;
  list.items.clear();
  Camera* cam = main_camera();
  list.clear_color = cam ? cam->background : colors::black;
  if (cam) {
    DrawContext ctx;
    ctx.camera = cam;
    ctx.screen_w = static_cast<float>(backend_.screen_width());
    ctx.screen_h = static_cast<float>(backend_.screen_height());
    ctx.pixels_per_unit = cam->pixels_per_unit();
    ctx.pixels_per_unit_x = cam->pixels_per_unit_x();
    ctx.camera_pos = cam->transform().position();
    struct Entry {
      Renderer* r;
      float z;
    };
    std::vector<Entry> order;
    order.reserve(renderers_.size());
    for (Renderer* r : renderers_)
      if (r->is_active_and_enabled()) order.push_back({r, r->transform().position().z});
    // Layer, then order in layer, then farther first; equal keys keep creation order.
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
      if (a.r->sorting_layer != b.r->sorting_layer) return a.r->sorting_layer < b.r->sorting_layer;
      if (a.r->order_in_layer != b.r->order_in_layer) return a.r->order_in_layer < b.r->order_in_layer;
      return a.z > b.z;
    });
    for (const Entry& e : order) e.r->emit(ctx, list.items);
  }
  emit_ui(list.items);
}

const DrawList& Game::last_draw_list() const { return *draw_list_; }

void Game::frame() {
  time_.advance(backend_.frame_seconds());
  input_.begin_frame();
  if (!backend_.poll(input_)) quit(0);
  for (auto& hook : input_hooks_) hook();
  ui_input().process();
  run_starts();
  run_updates();
  run_routines();
  physics_->step_triggers();
  flush_destroyed();
  apply_pending_load();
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

namespace engine {

SceneObject* Game::find(std::string_view name) const {
  for (auto& o : objects_)
    if (o->name == name && o->active_in_hierarchy()) return o.get();
  return nullptr;
}

SceneObject* Game::find_with_tag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->tag == tag && o->active_in_hierarchy()) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Game::find_all_with_tag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o->tag == tag && o->active_in_hierarchy()) out.push_back(o.get());
  return out;
}

}  // namespace engine
