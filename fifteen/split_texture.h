#pragma once
// SplitTexture: cuts a picture into square tile objects for the fifteen board.
#include <functional>
#include <vector>

#include "engine/engine.h"

namespace Assets::scripts::All {

class SplitTexture {
 public:
  using ModifiGameObj = std::function<void(engine::SceneObject&)>;

  // Share of the reference width and height the cut block of tiles may use.
  static constexpr float border = 0.9f;

  static engine::ParticleSystem* ParticleSystem;
  static engine::SpritePtr BackSprite;
  static engine::SpritePtr Sprite3D;

  // Cuts `texture` into nm.x columns and nm.y rows of squares, centred in the picture, and makes
  // one tile object per square (column by column, each from the bottom). Also leaves the whole
  // picture, scaled to cover the view, at the origin.
  std::vector<engine::SceneObject*> Texture2DSplit(const engine::TexturePtr& texture, engine::Vec2 nm,
                                                   const ModifiGameObj& gmo = {});

  // A tile object: sprite renderer, box collider sized to the sprite, tile component, tag.
  static engine::SceneObject& ObjInit(const engine::SpritePtr& sprite);
};

}  // namespace Assets::scripts::All
