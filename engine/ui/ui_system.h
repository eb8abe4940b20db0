#pragma once
// Walks the canvases in drawing order, for drawing and for pointer hits.
#include <functional>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/draw_list.h"

namespace engine {

class Canvas;
class Graphic;

// Where an element sits, worked out once per walk from its parent's: its size and own
// rectangle in UI units, and the map from its own coordinates to the canvas.
struct UiPlace {
  Vec2 size;
  Rect local;
  Affine matrix;
};

struct UiVisit {
  Graphic* graphic;
  float alpha;    // product of the panel groups above
  bool hittable;  // no panel group above blocks the pointer or refuses interaction
  // The graphic's place, valid during the call; none when its object has no RectTransform.
  const UiPlace* place;
};

// Every active, enabled graphic of these canvases, back to front.
void visit_ui(const std::vector<Canvas*>& canvases, const std::function<void(const UiVisit&)>& fn);
// The same over the running game's canvases.
void visit_ui(const std::function<void(const UiVisit&)>& fn);
// Appends the UI of these canvases, drawn on top of the world; `screen_h` in window pixels.
void emit_ui(const std::vector<Canvas*>& canvases, float screen_h, std::vector<DrawItem>& out);

}  // namespace engine
