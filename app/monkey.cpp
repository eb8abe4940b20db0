#include "app/monkey.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/backend/backend.h"
#include "engine/core/game.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "shell/scenes.h"

using namespace engine;

namespace {

// Shares of the actions; the rest are touches on the scene's controls. Back keys are rare so a
// soak spends its time playing rather than walking between scenes.
constexpr double kRandomTouch = 0.08;
constexpr double kDrag = 0.07;
constexpr double kBack = 0.01;
// A button (often a way out of the scene) is picked less often than a collider (the board).
constexpr double kButtonWeight = 0.25;

}  // namespace

LiveCounts count_live(const Scene& scene) {
  LiveCounts c;
  for (const auto& o : scene.objects()) {
    if (o->destroyed()) continue;
    ++c.objects;
    for (const auto& comp : o->components()) {
      if (comp->destroyed()) continue;
      ++c.components;
      c.routines += comp->running_routines();
    }
  }
  return c;
}

long peak_memory_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

Monkey::Monkey(std::uint64_t seed, MonkeyDef def) : def_(def), rng_(seed) {}

void Monkey::attach(Game& game) {
  game.on_frame_input([this, &game] { tick(game); });
}

void Monkey::report(Game& game) {
  MonkeySample s{game.time().now(), game.scene_name(), count_live(game.scene()), peak_memory_kib()};
  samples_.push_back(s);
  char line[200];
  std::snprintf(line, sizeof line,
                "monkey: %.0f s in scene %s: objects %zu, components %zu, routines %zu, peak memory %ld KiB", s.time,
                s.scene.c_str(), s.live.objects, s.live.components, s.live.routines, s.peak_kib);
  log::info(line);
}

void Monkey::tick(Game& game) {
  const double now = game.time().now();
  if (!started_) {
    started_ = true;
    next_action_ = now + 1.0 / def_.actions_per_second;
    next_report_ = now + def_.report_every;
  }
  if (def_.report_every > 0 && now >= next_report_) {
    report(game);
    next_report_ += def_.report_every;
  }
  Input& in = game.input();
  if (touching_) {
    // Slide one step per frame, then lift on the last.
    ++gesture_.frame;
    float t = static_cast<float>(gesture_.frame) / static_cast<float>(gesture_.frames);
    Vec2 at = gesture_.from + (gesture_.to - gesture_.from) * t;
    if (gesture_.frame >= gesture_.frames) {
      in.release(at);
      touching_ = false;
    } else {
      in.move(at);
    }
    return;
  }
  if (now < next_action_) return;
  // Steady in game time: a slow frame does not bunch the actions up.
  next_action_ += 1.0 / def_.actions_per_second;
  if (next_action_ < now) next_action_ = now + 1.0 / def_.actions_per_second;
  act(game);
}

void Monkey::act(Game& game) {
  ++actions_;
  Input& in = game.input();
  const double roll = uniform(0, 1);
  if (roll < kBack) {
    // The back key in the menu ends the game; a soak stays in it.
    if (game.scene_index() == scenes::kMenu || game.scene_index() == scenes::kSplash) {
      ++backs_skipped_;
      return;
    }
    in.press_back();
    return;
  }
  Vec2 from;
  if (roll < kBack + kRandomTouch || !control_point(game, from)) from = any_point(game);
  gesture_ = {from, from, 1, 0};
  if (roll >= kBack + kRandomTouch && roll < kBack + kRandomTouch + kDrag) {
    gesture_.to = any_point(game);
    gesture_.frames = 2 + static_cast<int>(uniform(0, 20));
  }
  in.press(from);
  touching_ = true;
}

bool Monkey::control_point(Game& game, Vec2& screen) {
  struct Target {
    Collider* collider;
    Button* button;
  };
  std::vector<Target> targets;
  double weight = 0;
  Camera* cam = game.main_camera();
  if (cam)
    for (Collider* c : game.colliders())
      if (c->is_active_and_enabled()) {
        targets.push_back({c, nullptr});
        weight += 1;
      }
  for (Button* b : game.find_components<Button>())
    if (b->interactable && b->is_active_and_enabled() && b->object().get<RectTransform>()) {
      targets.push_back({nullptr, b});
      weight += kButtonWeight;
    }
  if (targets.empty()) return false;
  double pick = uniform(0, weight);
  const Target* t = &targets.back();
  for (const Target& candidate : targets) {
    pick -= candidate.collider ? 1 : kButtonWeight;
    if (pick < 0) {
      t = &candidate;
      break;
    }
  }
  // Somewhere inside the middle of the control, not always its exact centre.
  auto inside = [this](float lo, float size) { return lo + size * static_cast<float>(uniform(0.2, 0.8)); };
  if (t->collider) {
    Vec3 lo, hi;
    t->collider->world_box(lo, hi);
    Vec3 size = hi - lo;
    screen = cam->world_to_screen({inside(lo.x, size.x), inside(lo.y, size.y), lo.z});
  } else {
    Rect r = t->button->object().get<RectTransform>()->canvas_rect();
    screen = Canvas::canvas_to_screen({inside(r.x, r.w), inside(r.y, r.h)});
  }
  return true;
}

Vec2 Monkey::any_point(Game& game) {
  return {static_cast<float>(uniform(0, game.backend().screen_width())),
          static_cast<float>(uniform(0, game.backend().screen_height()))};
}
