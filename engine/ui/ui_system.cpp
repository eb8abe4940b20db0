#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/backend/backend.h"
#include "engine/core/game.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

void walk(SceneObject& o, float alpha, bool hittable, const std::function<void(const UiVisit&)>& fn) {
  if (!o.active_self()) return;
  if (PanelGroup* g = o.get<PanelGroup>(); g && g->enabled()) {
    alpha *= g->alpha;
    // A panel faded out takes no touches, whatever it would block when seen.
    hittable = hittable && g->blocks_pointer && g->interactable && g->alpha > 0;
  }
  for (auto& c : o.components())
    if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && gr->enabled() && !gr->destroyed()) fn({gr, alpha, hittable});
  for (Transform* ch : o.transform.children()) walk(ch->object(), alpha, hittable, fn);
}

}  // namespace

void visit_ui(const std::function<void(const UiVisit&)>& fn) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : Game::get().canvases())
    if (c->is_active_and_enabled()) canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
  for (Canvas* c : canvases) walk(c->object(), 1, true, fn);
}

void emit_ui(std::vector<DrawItem>& out) {
  UiContext ctx;
  ctx.scale = Canvas::scale();
  ctx.screen_h = static_cast<float>(Game::get().backend().screen_height());
  visit_ui([&](const UiVisit& v) {
    ctx.alpha = v.alpha;
    v.graphic->emit(ctx, out);
  });
}

}  // namespace engine
