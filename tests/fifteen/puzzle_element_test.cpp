/*
 * Drives the scale animation of a puzzle piece on a bare test tile and checks its timing, its end
 * scale and the drawing order that goes with it. Each test starts a scene first and then makes its
 * tile.
 */
#include "fifteen/puzzle_element.h"

#include <gtest/gtest.h>

#include "tests/support/harness.h"

using namespace engine;

namespace {
struct Tile {
  SceneObject* object;
  C_PuzzleElement* element;
};
Tile make_tile(Vec3 scale) {
  SceneObject& o = create_object("TestTile");
  o.add<SpriteRenderer>().sprite = assets::sprite("Resources/Numbers/01.png");
  o.transform.local_scale = scale;
  return {&o, &o.add<C_PuzzleElement>()};
}
}  // namespace

TEST(C_PuzzleElement, SelectShrinksToNothingInAboutASixthOfASecondAndUnselectGrowsBack) {
  Harness h;
  h.start_at("15");
  Tile t = make_tile({1, 1, 1});
  auto* sr = t.object->get<SpriteRenderer>();
  double began = h.now();
  t.element->f_Select();
  EXPECT_EQ(sr->order_in_layer, 3);
  EXPECT_EQ(t.element->running_routines(), 1u);
  ASSERT_TRUE(h.step_until([&] { return t.object->transform.local_scale == Vec3{0, 0, 0}; }, 1));
  // From scale (1, 1, 1) to zero is a distance of sqrt(3), about 1.73, covered at 10 units a
  // second: about 0.173 s, give or take one and a half frames at 60 a second.
  EXPECT_NEAR(h.now() - began, std::sqrt(3.0) / 10, 1.5 / 60);
  // One more frame at the target, then the routine ends.
  EXPECT_EQ(t.element->running_routines(), 1u);
  h.step(2);
  EXPECT_EQ(t.element->running_routines(), 0u);

  t.element->f_UnSelect();
  EXPECT_EQ(sr->order_in_layer, 2);
  ASSERT_TRUE(h.step_until([&] { return t.object->transform.local_scale == Vec3{1, 1, 1}; }, 1));
}

TEST(C_PuzzleElement, ATileMadeAtAnotherScaleGrowsBackToScaleOne) {
  Harness h;
  h.start_at("15");
  Tile t = make_tile({2.5f, 2.5f, 2.5f});
  t.element->f_UnSelect();
  ASSERT_TRUE(h.step_until([&] { return t.element->running_routines() == 0; }, 2));
  EXPECT_EQ(t.object->transform.local_scale, (Vec3{1, 1, 1}));
}

TEST(C_PuzzleElement, ScaleUpSnapsToFullSizeAndSpriteCopiesTheRenderersSprite) {
  Harness h;
  h.start_at("15");
  Tile t = make_tile({0.3f, 0.3f, 0.3f});
  EXPECT_EQ(t.element->f_ScaleUp(), t.element);
  // No frame is stepped before this check, so the scale has to be set within the call itself.
  EXPECT_EQ(t.object->transform.local_scale, (Vec3{1, 1, 1}));
  t.element->Sprite();
  EXPECT_EQ(t.element->sprite, t.object->get<SpriteRenderer>()->sprite);
  h.step();
  EXPECT_EQ(t.element->speed, 3);
}
