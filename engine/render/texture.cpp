/*
 * Builds sprites, filling in defaults for an empty rectangle, a scale that is not positive and a
 * missing name.
 */
#include "engine/render/texture.h"

namespace engine {

SpritePtr make_sprite(TexturePtr texture, Rect rect, Vec2 pivot, float pixels_per_unit, std::string name) {
  auto s = std::make_shared<Sprite>();
  if (rect.w <= 0 || rect.h <= 0)
    rect = {0, 0, texture ? float(texture->width) : 0.f, texture ? float(texture->height) : 0.f};
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  s->pixels_per_unit = pixels_per_unit > 0 ? pixels_per_unit : 100;
  // Reads the name through `s->texture`, because `texture` was moved from above.
  s->name = name.empty() && s->texture ? s->texture->name : std::move(name);
  return s;
}

}  // namespace engine
