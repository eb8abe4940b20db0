// The game's place in a window of any shape, shared by both renderers and the input.
#include <gtest/gtest.h>

#include "engine/render/placement.h"

namespace {

struct Shape {
  const char* name;
  int w, h;
  engine::ViewRect want;
};

TEST(Placement, PortraitAreaCentredAtEveryShape) {
  const Shape shapes[] = {
      {"tall", 500, 800, {0, 0, 500, 800}},
      {"three by four", 600, 800, {0, 0, 600, 800}},
      {"square", 800, 800, {100, 0, 600, 800}},
      {"wide", 1280, 800, {340, 0, 600, 800}},
      {"full screen", 1280, 1024, {256, 0, 768, 1024}},
      {"odd", 1001, 333, {375, 0, 250, 333}},
      {"nothing", 0, 0, {0, 0, 0, 0}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    engine::ViewRect v = engine::place_view(s.w, s.h);
    EXPECT_EQ(v.x, s.want.x);
    EXPECT_EQ(v.y, s.want.y);
    EXPECT_EQ(v.w, s.want.w);
    EXPECT_EQ(v.h, s.want.h);
    EXPECT_LE(v.x + v.w, s.w);
  }
}

TEST(Placement, WindowPointsLandWhereTheGameIsDrawn) {
  for (float dpi : {1.0f, 2.0f}) {
    for (auto [w, h] : {std::pair{500, 800}, {800, 800}, {1280, 800}, {1280, 1024}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " dpi " + std::to_string(dpi));
      engine::ViewRect v = engine::place_view(w, h);
      // The view's top-left drawable pixel is the game's top-left: x 0, y at the top.
      engine::Vec2 corner = engine::window_to_view(v, dpi, {v.x / dpi, v.y / dpi});
      EXPECT_FLOAT_EQ(corner.x, 0);
      EXPECT_FLOAT_EQ(corner.y, static_cast<float>(v.h));
      // The window's centre is the game's centre.
      engine::Vec2 mid = engine::window_to_view(v, dpi, {w / 2.0f / dpi, h / 2.0f / dpi});
      EXPECT_NEAR(mid.x, v.w / 2.0f, 0.5f);
      EXPECT_NEAR(mid.y, v.h / 2.0f, 0.5f);
    }
  }
}

}  // namespace
