#include "engine/ui/ui_system.h"

#include <algorithm>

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
    hittable = hittable && g->blocks_pointer && g->interactable;
  }
  for (auto& c : o.components())
    if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && gr->enabled() && !gr->destroyed()) fn({gr, alpha, hittable});
  for (Transform* ch : o.transform.children()) walk(ch->object(), alpha, hittable, fn);
}

}  // namespace

void visit_ui(const std::vector<Canvas*>& canvases, const std::function<void(const UiVisit&)>& fn) {
  std::vector<Canvas*> order;
  for (Canvas* c : canvases)
    if (c->is_active_and_enabled()) order.push_back(c);
  std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
  for (Canvas* c : order) walk(c->object(), 1, true, fn);
}

void visit_ui(const std::function<void(const UiVisit&)>& fn) { visit_ui(Game::get().canvases(), fn); }

void emit_ui(const std::vector<Canvas*>& canvases, float screen_h, std::vector<DrawItem>& out) {
  UiContext ctx;
  ctx.scale = Canvas::scale();
  ctx.screen_h = screen_h;
  visit_ui(canvases, [&](const UiVisit& v) {
    ctx.alpha = v.alpha;
    v.graphic->emit(ctx, out);
  });
}

}  // namespace engine
