// World text is drawn into textures only where it may show.
#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

using namespace engine;

namespace {

class WorldTextTest : public EngineTest {};

TEST_F(WorldTextTest, ALabelParkedFarAsideIsRenderedOnlyOnceItComesNear) {
  TextLabel* near = nullptr;
  TextLabel* aside = nullptr;
  make([&] {
    SceneObject& cam = create_object("Camera");
    cam.tag = "MainCamera";
    cam.add<Camera>().orthographic_size = 5;
    cam.transform.local_position = {0, 0, -10};
    near = &create_object("Near").add<TextLabel>();
    near->text = "Shown";
    aside = &create_object("Aside").add<TextLabel>();
    aside->text = "Parked";
    aside->object().transform.local_position = {1000, 0, 0};
  });
  // Edges of the view (5 units up, about 2.8 across on a 720x1280 screen) and a little past them still render.
  struct Row {
    Vec3 at;
    bool rendered;
  } rows[] = {{{1000, 0, 0}, false}, {{0, -40, 0}, false}, {{4, 0, 0}, true}, {{0, 6, 0}, true}, {{0, 0, 0}, true}};
  step();
  const std::size_t base = backend.texts_rendered();
  EXPECT_EQ(base, 1u) << "only the label in view is rendered";
  std::size_t before = base;
  for (const Row& row : rows) {
    aside->text = "Parked at " + std::to_string(row.at.x) + "," + std::to_string(row.at.y);
    aside->object().transform.local_position = row.at;
    step();
    EXPECT_EQ(backend.texts_rendered() - before, row.rendered ? 1u : 0u) << row.at.x << "," << row.at.y;
    before = backend.texts_rendered();
  }
  bool drawn = false;
  for (const DrawItem& item : backend.last_frame().items) drawn = drawn || item.label == aside->text;
  EXPECT_TRUE(drawn) << "the label brought into view is drawn";
}

}  // namespace
