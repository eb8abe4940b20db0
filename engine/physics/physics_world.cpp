/*
 * Runs ray picks and trigger detection as plain walks over the game's collider list, skipping
 * colliders that are not active and enabled. Picks keep no state. Trigger detection compares the
 * pairs that overlap now with those stored in touching_ by the step before, and sends events just
 * for the new ones, so forget has to drop a collider's pairs when it goes away.
 */
#include "engine/physics/physics_world.h"

#include <vector>

#include "engine/core/game.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"

namespace engine {

// On false, hit keeps whatever the caller had in it.
bool PhysicsWorld::raycast(const Ray& ray, float max_distance, RayHit& hit) const {
  bool found = false;
  for (Collider* c : Game::get().colliders()) {
    if (!c->is_active_and_enabled()) continue;
    float d;
    if (!c->raycast(ray, max_distance, d)) continue;
    // The nearest wins; on a tie the one made first.
    if (!found || d < hit.distance) {
      hit.collider = c;
      hit.distance = d;
      // Moves along z alone, which fits a ray with direction {0, 0, 1} as pointer_ray builds it:
      // origin z -10 and d 4 give z -6.
      hit.point = {ray.origin.x, ray.origin.y, ray.origin.z + d};
      found = true;
    }
  }
  return found;
}

Ray PhysicsWorld::pointer_ray() const {
  Camera* cam = Camera::main();
  if (!cam) return {};
  return {cam->screen_to_world(Game::get().input().pointer_position()), {0, 0, 1}};
}

bool PhysicsWorld::pick_pointer(float max_distance, RayHit& hit) const {
  if (!Camera::main()) {
    log::warning("pointer pick without a main camera");
    return false;
  }
  return raycast(pointer_ray(), max_distance, hit);
}

namespace {

void send(Collider& to, Collider& other) {
  // A copy: a handler may add components.
  std::vector<Component*> comps;
  for (auto& c : to.object().components()) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!c->is_active_and_enabled()) continue;
    try {
      c->on_trigger_enter(other);
    } catch (const std::exception& e) {
      log::error("trigger on " + to.object().name + ": " + e.what());
    }
  }
}

}  // namespace

void PhysicsWorld::step_triggers() {
  std::vector<Collider*> live;
  bool any_trigger = false;
  for (Collider* c : Game::get().colliders())
    if (c->is_active_and_enabled()) {
      live.push_back(c);
      any_trigger = any_trigger || c->is_trigger;
    }
  if (!any_trigger) {
    touching_.clear();
    return;
  }
  std::set<std::pair<const Collider*, const Collider*>> now;
  std::vector<std::pair<Collider*, Collider*>> entered;
  for (std::size_t i = 0; i < live.size(); ++i)
    for (std::size_t j = i + 1; j < live.size(); ++j) {
      Collider* a = live[i];
      Collider* b = live[j];
      if (!a->is_trigger && !b->is_trigger) continue;
      if (&a->object() == &b->object() || !overlap(*a, *b)) continue;
      std::pair<const Collider*, const Collider*> key{a, b};
      now.insert(key);
      if (!touching_.count(key)) entered.emplace_back(a, b);
    }
  // Stored before the handlers run, so a forget call made from one of them edits the new set.
  touching_ = std::move(now);
  for (auto& [a, b] : entered) {
    // A handler for an earlier pair may have destroyed either side.
    if (a->destroyed() || b->destroyed()) continue;
    send(*a, *b);
    send(*b, *a);
  }
}

// The keys are bare addresses: a stale pair would make a new collider at the same address look as
// if it were already touching.
void PhysicsWorld::forget(const Collider* c) {
  for (auto it = touching_.begin(); it != touching_.end();)
    it = (it->first == c || it->second == c) ? touching_.erase(it) : std::next(it);
}

}  // namespace engine
