/*
 * Walks the UI tree from the sorted canvases down to their graphics and hands each enabled one to
 * a callback, for drawing or hit testing. Place, alpha and hittability travel down as arguments,
 * so an object builds on its parent's results and siblings do not affect each other. Component
 * lookups are cached on the scene objects.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/game.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// Fills the object's cache when found is false and otherwise returns it unchecked, so a change of
// components takes effect only once that flag is cleared.
const UiParts& parts_of(const SceneObject& o) {
  UiParts& p = o.ui_parts();
  if (p.found) return p;
  p.rect = o.get<RectTransform>();
  p.panel = o.get<PanelGroup>();
  p.graphics.clear();
  for (auto& c : o.components())
    if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && !gr->destroyed()) p.graphics.push_back(gr);
  p.found = true;
  return p;
}

// Goes down the tree once, each element placed from its parent, as RectTransform does
// going up; a template so that drawing calls its handler directly.
template <class Fn>
class Walk {
 public:
  Walk(Vec2 canvas_size, Fn& fn) : canvas_size_(canvas_size), fn_(fn) {}

  void canvas(SceneObject& o) {
    if (!o.active_self()) return;
    const UiParts& parts = parts_of(o);
    UiPlace place;
    // The canvas object is placed as its own parents would have it (usually none).
    if (parts.rect) place = {parts.rect->size(), parts.rect->local_rect(), parts.rect->canvas_matrix()};
    visit(o, parts, parts.rect ? &place : nullptr, 1, true);
  }

 private:
  void child(SceneObject& o, const UiPlace* parent, float alpha, bool hittable) {
    // Returning here skips the whole subtree, not just this object.
    if (!o.active_self()) return;
    const UiParts& parts = parts_of(o);
    UiPlace place;
    if (parts.rect) {
      const RectTransform& rt = *parts.rect;
      // Without a placed direct parent the canvas size stands in, the same fallback as
      // RectTransform::parent_size(), so drawing and contains() agree.
      Vec2 ps = parent ? parent->size : canvas_size_;
      Rect pr = parent ? parent->local : Rect{0, 0, canvas_size_.x, canvas_size_.y};
      place.size = rt.size_in(ps);
      place.local = rt.local_rect_of(place.size);
      Affine local = rt.parent_matrix(pr);
      place.matrix = parent ? parent->matrix * local : local;
    }
    visit(o, parts, parts.rect ? &place : nullptr, alpha, hittable);
  }

  void visit(SceneObject& o, const UiParts& parts, const UiPlace* place, float alpha, bool hittable) {
    if (PanelGroup* g = parts.panel; g && g->enabled()) {
      // alpha is this call's own copy: a 0.5 group inside another 0.5 group gives its subtree
      // 0.25, while its siblings keep 0.5.
      alpha *= g->alpha;
      // A panel faded out takes no touches, whatever it would block when seen.
      hittable = hittable && g->blocks_pointer && g->interactable && g->alpha > 0;
    }
    // Own graphics go before the children, so children are drawn over their parent and win hits.
    for (Graphic* gr : parts.graphics)
      if (gr->enabled() && !gr->destroyed()) fn_(UiVisit{gr, alpha, hittable, place});
    for (Transform* ch : o.transform.children()) child(ch->object(), place, alpha, hittable);
  }

  Vec2 canvas_size_;
  Fn& fn_;
};

template <class Fn>
void walk_canvases(const std::vector<Canvas*>& canvases, Fn&& fn) {
  std::vector<Canvas*> order;
  for (Canvas* c : canvases)
    if (c->is_active_and_enabled()) order.push_back(c);
  if (order.empty()) return;
  // A stable sort keeps canvases of equal sort_order in the order they were given.
  std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
  Walk<std::remove_reference_t<Fn>> walk(Canvas::size(), fn);
  for (Canvas* c : order) walk.canvas(c->object());
}

}  // namespace

void visit_ui(const std::vector<Canvas*>& canvases, const std::function<void(const UiVisit&)>& fn) {
  walk_canvases(canvases, fn);
}

void visit_ui(const std::function<void(const UiVisit&)>& fn) { visit_ui(Game::get().canvases(), fn); }

void emit_ui(const std::vector<Canvas*>& canvases, float screen_h, std::vector<DrawItem>& out) {
  UiContext ctx;
  ctx.scale = Canvas::scale();
  ctx.screen_h = screen_h;
  walk_canvases(canvases, [&](const UiVisit& v) {
    ctx.alpha = v.alpha;
    // This points into the walk's stack frame, so an emit must not keep it.
    ctx.place = v.place;
    v.graphic->emit(ctx, out);
  });
}

}  // namespace engine
