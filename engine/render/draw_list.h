#pragma once
// What one frame draws, in order, handed from the runtime to a backend.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

// Window pixels with the origin at the top-left corner, and texture coordinates 0..1 from the top.
struct Vertex {
  float x, y, u, v;
};

enum class DrawKind { Sprite, Quad, Text, Image, Particle };

struct DrawItem {
  const Texture* texture = nullptr;  // none: a flat quad in `color`
  std::array<Vertex, 4> quad{};      // top-left, top-right, bottom-right, bottom-left
  Color color;                       // clamped to 0..1
  DrawKind kind = DrawKind::Sprite;
  std::string label;  // sprite name or the text shown, for records and tests
};

struct DrawList {
  Color clear_color = colors::navy;
  std::vector<DrawItem> items;
  // Counts the scenes loaded: a new count means the last scene's pictures are no longer wanted.
  std::uint64_t scene = 0;
};

}  // namespace engine
