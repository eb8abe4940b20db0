#pragma once
// Walks the canvases in drawing order, for drawing and for pointer hits.
#include <functional>
#include <vector>

#include "engine/render/draw_list.h"

namespace engine {

class Graphic;

struct UiVisit {
  Graphic* graphic;
  float alpha;      // product of the panel groups above
  bool hittable;    // no panel group above blocks the pointer or refuses interaction
};

// Every active, enabled graphic of every canvas, back to front.
void visit_ui(const std::function<void(const UiVisit&)>& fn);
void emit_ui(std::vector<DrawItem>& out);

}  // namespace engine
