#pragma once
// Walks the canvases in drawing order, for drawing and for pointer hits.
#include <functional>
#include <vector>

#include "engine/render/draw_list.h"

namespace engine {

class Canvas;
class Graphic;

struct UiVisit {
  Graphic* graphic;
  float alpha;    // product of the panel groups above
  bool hittable;  // no panel group above blocks the pointer or refuses interaction
};

// Every active, enabled graphic of these canvases, back to front.
void visit_ui(const std::vector<Canvas*>& canvases, const std::function<void(const UiVisit&)>& fn);
// The same over the running game's canvases.
void visit_ui(const std::function<void(const UiVisit&)>& fn);
// Appends the UI of these canvases, drawn on top of the world; `screen_h` in window pixels.
void emit_ui(const std::vector<Canvas*>& canvases, float screen_h, std::vector<DrawItem>& out);

}  // namespace engine
