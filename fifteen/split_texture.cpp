/*
 * Cuts a picture into equal square tiles and makes a touchable object of each. Texture2DSplit
 * first places the whole picture and works out the scale at which it covers the camera's view,
 * then picks a tile size in pixels, centres the block of tiles in the picture and cuts it at that
 * same scale. A main camera must exist beforehand, since the scale comes from its view.
 */
#include "fifteen/split_texture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/backend/backend.h"
#include "fifteen/puzzle_element.h"

using namespace engine;

namespace Assets::scripts::All {

engine::ParticleSystem* SplitTexture::ParticleSystem = nullptr;
SpritePtr SplitTexture::BackSprite;
SpritePtr SplitTexture::Sprite3D;

SceneObject& SplitTexture::ObjInit(const SpritePtr& sprite) {
  SceneObject& o = create_object("Tile");
  o.add<SpriteRenderer>().sprite = sprite;
  // The box takes the sprite's size as it wakes, so the sprite goes in first.
  o.add<BoxCollider>();
  o.add<C_PuzzleElement>();
  // Both fifteen games accept a press only on an object with this tag.
  o.tag = "Image_Puzzle";
  return o;
}

std::vector<SceneObject*> SplitTexture::Texture2DSplit(const TexturePtr& texture, Vec2 nm, const ModifiGameObj& gmo) {
  // A picture that failed to load has no size; cutting it would divide by zero.
  if (!texture || texture->width <= 0 || texture->height <= 0)
    throw std::invalid_argument("Value cannot be null. Parameter name: texture");

  const int tw = texture->width, th = texture->height;
  SceneObject& whole = create_object("WholePicture");
  whole.transform.local_position = {0, 0, 1};
  SpriteRenderer& whole_sr = whole.add<SpriteRenderer>();
  whole_sr.sprite =
      make_sprite(texture, {0, 0, static_cast<float>(tw), static_cast<float>(th)}, {0.5f, 0.5f}, 100, texture->name);

  Backend& backend = Game::get().backend();
  int W = backend.screen_width(), H = backend.screen_height();
  // If the screen is larger than the picture either way, both sides come from the picture, so the
  // block cannot reach past its edges. A 1080 x 1920 screen and a 1024 x 1024 picture give 1024 x
  // 1024.
  if (W > tw || H > th) {
    W = tw;
    H = th;
  }
  log::info("ScreenWidth = " + std::to_string(W));
  log::info("ScreenHeight = " + std::to_string(H));

  Camera* cam = Camera::main();
  if (!cam) throw std::logic_error("cutting a picture needs a main camera");
  Vec3 B = cam->screen_to_world({0, 0});
  Vec2 bsize = whole_sr.sprite->world_size();
  // For a camera centred on the origin, the screen corner B is half the view away on each axis.
  // The larger ratio wins so that the picture covers the view: 7.2 x 12.8 units over a 10.24 unit
  // square gives 1.25, not 0.70.
  float s = (-2.0f * B.y) / bsize.y;
  if (s < std::fabs(2.0f * B.x / bsize.x)) s = std::fabs(2.0f * B.x / bsize.x);

  log::info("(x:0, y:0, width:" + std::to_string(backend.screen_width()) +
            ", height:" + std::to_string(backend.screen_height()) + ")");
  const int cx = tw / 2, cy = th / 2;
  log::info("ScreenCenter = (" + std::to_string(cx) + ", " + std::to_string(cy) + ")");
  const int bw = static_cast<int>(static_cast<float>(W) * border);
  const int bh = static_cast<int>(static_cast<float>(H) * border);
  log::info("ScreenWidth = " + std::to_string(bw));
  log::info("ScreenHeight = " + std::to_string(bh));

  const int n = static_cast<int>(std::floor(nm.x)), m = static_cast<int>(std::floor(nm.y));
  // Counts are rounded down first, so 0.5 becomes 0 and is refused here, before it can divide.
  if (n <= 0 || m <= 0) throw std::invalid_argument("a board needs at least one column and one row");
  const int pw = bw / n, ph = bh / m;
  log::info("pImageWidth = " + std::to_string(pw));
  log::info("pImageHeight = " + std::to_string(ph));
  // The smaller side keeps tiles square. With 1024 x 1024 and 4 x 4 tiles, 0.9 of the side is 921,
  // a tile is 230 pixels, and the block starts at 512 - 460 = 52.
  const int size = std::min(pw, ph);
  log::info("pImageWidth = " + std::to_string(size));
  log::info("pImageHeight = " + std::to_string(size));

  whole.transform.local_scale = whole.transform.local_scale * s;

  std::vector<SceneObject*> parts(static_cast<std::size_t>(n * m), nullptr);
  const int sx = static_cast<int>(static_cast<float>(cx) - static_cast<float>(n * size) * 0.5f);
  const int sy = static_cast<int>(static_cast<float>(cy) - static_cast<float>(m * size) * 0.5f);
  // The tiles are cut at the picture's scale instead of being scaled up one by one: a tile that
  // shrinks and grows back to scale 1 then keeps the size of the tiles that never moved.
  const float tile_ppu = 100.0f / s;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j, ++k) {
      Rect r{static_cast<float>(sx + i * size), static_cast<float>(sy + j * size), static_cast<float>(size),
             static_cast<float>(size)};
      SceneObject& part = ObjInit(make_sprite(texture, r, {0.5f, 0.5f}, tile_ppu, "part" + std::to_string(k)));
      part.name = "part" + std::to_string(k);
      parts[static_cast<std::size_t>(k)] = &part;
      // The callback sees a finished tile, already named and listed.
      if (gmo) gmo(part);
    }
  }
  return parts;
}

}  // namespace Assets::scripts::All
