// The window's compositor lets go of resampled copies the new frame no longer shows before it
// decodes anything new, so a scene load does not hold both scenes' pictures at once.
#include <gtest/gtest.h>

#include <memory>

#include "engine/backend/sdl/soft_canvas.h"

using namespace engine;
using namespace engine::soft;

namespace {

Image grey(int w, int h) {
  Image img;
  img.w = w;
  img.h = h;
  img.px.assign(static_cast<std::size_t>(w) * h, 0xFF808080u);
  img.opaque = true;
  return img;
}

// A texture drawn scaled to a square of `side` pixels at the origin, so the compositor keeps a copy.
DrawItem scaled(const Texture& t, float side) {
  DrawItem d;
  d.texture = &t;
  d.quad = {Vertex{0, 0, 0, 0}, Vertex{side, 0, 1, 0}, Vertex{side, side, 1, 1}, Vertex{0, side, 0, 1}};
  d.color = colors::white;
  return d;
}

}  // namespace

TEST(Compositor, OldCopiesGoBeforeTheNextFrameDecodesItsPictures) {
  std::vector<std::uint32_t> pixels(200 * 200);
  Target target{pixels.data(), 200, 200, 200};
  Compositor comp;

  Texture old_scene;
  old_scene.width = old_scene.height = 100;
  old_scene.native = std::make_shared<SoftTexture>(grey(100, 100));
  DrawList first;
  first.items.push_back(scaled(old_scene, 150));
  // An item is resampled once it has stayed in place for a frame.
  comp.draw(target, first, {0, 0, 200, 200}, true);
  comp.draw(target, first, {0, 0, 200, 200}, true);
  ASSERT_GT(comp.cached_bytes(), 0u);

  std::size_t kept_while_decoding = 12345;
  Texture new_scene;
  new_scene.width = new_scene.height = 64;
  new_scene.native = std::make_shared<SoftTexture>(64, 64, [&](Image& img, int) {
    kept_while_decoding = comp.cached_bytes();
    img = grey(64, 64);
    return true;
  });
  DrawList second;
  second.items.push_back(scaled(new_scene, 150));
  comp.draw(target, second, {0, 0, 200, 200}, false);
  EXPECT_EQ(kept_while_decoding, 0u);
  // The new picture is kept resampled in its turn.
  comp.draw(target, second, {0, 0, 200, 200}, true);
  EXPECT_GT(comp.cached_bytes(), 0u);
}
