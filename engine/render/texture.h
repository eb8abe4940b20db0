#pragma once
// A picture the backend can draw, and a sprite cut from one.
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {

struct Texture {
  int width = 0;
  int height = 0;
  std::string name;
  // The backend's own handle (none in the headless backend).
  std::shared_ptr<void> native;
};
using TexturePtr = std::shared_ptr<Texture>;

struct Sprite {
  TexturePtr texture;
  // Pixel rectangle in the texture, origin at the texture's lower-left corner.
  Rect rect;
  // Pivot in the rectangle, 0..1 from its lower-left corner.
  Vec2 pivot{0.5f, 0.5f};
  float pixels_per_unit = 100;
  std::string name;

  Vec2 world_size() const { return {rect.w / pixels_per_unit, rect.h / pixels_per_unit}; }
  bool empty() const { return !texture || rect.w <= 0 || rect.h <= 0; }
};
using SpritePtr = std::shared_ptr<Sprite>;

// A sprite cut from `texture`; the whole texture when `rect` is empty.
SpritePtr make_sprite(TexturePtr texture, Rect rect = {}, Vec2 pivot = {0.5f, 0.5f}, float pixels_per_unit = 100,
                      std::string name = {});

}  // namespace engine
