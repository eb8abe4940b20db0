#pragma once
// Placement of a UI element inside its parent: anchors, pivot, anchored position, size, scale.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

class RectTransform : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position;
  Vec2 size_delta{100, 100};
  Vec2 scale{1, 1};
  float rotation = 0;  // degrees

  // Size in UI units after anchors are applied.
  Vec2 size() const;
  // The element's rectangle in its own coordinates (pivot at the origin).
  Rect local_rect() const;
  // Map from the element's own coordinates to canvas units (origin bottom-left of the canvas).
  Affine canvas_matrix() const;
  // The element's rectangle on the canvas, ignoring rotation.
  Rect canvas_rect() const;
  // True when a canvas point falls inside the element (rotation and scale included).
  bool contains(Vec2 canvas_point) const;

  // The same steps from what the parent already worked out, for walks that go down the tree:
  // the size from the parent's size, the rectangle from that size, and the map into the
  // parent's own coordinates from the parent's rectangle.
  Vec2 size_in(Vec2 parent_size) const;
  Rect local_rect_of(Vec2 own_size) const {
    return {-pivot.x * own_size.x, -pivot.y * own_size.y, own_size.x, own_size.y};
  }
  Affine parent_matrix(Rect parent_rect) const;

  RectTransform* parent_rect() const;
  // Anchors at one point with the given size, the usual way to place a fixed-size element.
  void place(Vec2 anchor, Vec2 position, Vec2 size_, Vec2 pivot_ = {0.5f, 0.5f});
  // Stretches over the whole parent with `margin` UI units on every side.
  void stretch(float margin = 0);

 private:
  Rect parent_local_rect() const;
  Vec2 parent_size() const;
};

}  // namespace engine
