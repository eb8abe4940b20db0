#include "tests/engine/engine_fixture.h"

using namespace engine;

class UiTest : public EngineTest {
 protected:
  int clicks = 0;
  Button* button = nullptr;
  PanelGroup* group = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    make([this] {
      SceneObject& canvas = create_object("Canvas");
      canvas.add<Canvas>();
      SceneObject& panel = create_object("Panel", &canvas);
      panel.add<RectTransform>().stretch();
      group = &panel.add<PanelGroup>();
      SceneObject& b = create_object("Button", &panel);
      b.add<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {200, 100});
      b.add<Image>();
      button = &b.add<Button>();
      button->add_listener([this] { ++clicks; });
    });
    step();
  }
  // Canvas units to screen pixels: the 720x1280 window shows the reference at 0.9 px per unit.
  Vec2 at(float cx, float cy) { return Canvas::canvas_to_screen({cx, cy}); }
  void touch(Vec2 down, Vec2 up) {
    // The hook outlives this call: it keeps its own state.
    game->on_frame_input([this, d = down, u = up, pressed = false, released = false]() mutable {
      if (!pressed) {
        game->input().press(d);
        pressed = true;
      } else if (!released) {
        game->input().release(u);
        released = true;
      }
    });
    step(3);
  }
};

TEST_F(UiTest, CanvasFitsTheReferenceInsideTheWindow) {
  EXPECT_FLOAT_EQ(Canvas::scale(), 0.9f);
  EXPECT_FLOAT_EQ(Canvas::size().x, 800);
  EXPECT_FLOAT_EQ(Canvas::size().y, 1280 * 1280 / 1152.0f);
}

TEST_F(UiTest, AClickNeedsPressAndReleaseOverTheSameButton) {
  Vec2 c = Canvas::size() * 0.5f;
  touch(at(c.x, c.y), at(c.x + 50, c.y));
  EXPECT_EQ(clicks, 1);
  touch(at(c.x, c.y), at(c.x + 300, c.y));
  EXPECT_EQ(clicks, 1);
  touch(at(c.x + 300, c.y), at(c.x, c.y));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, APanelThatDoesNotBlockThePointerLetsNoClickThrough) {
  Vec2 c = Canvas::size() * 0.5f;
  group->blocks_pointer = false;
  touch(at(c.x, c.y), at(c.x, c.y));
  EXPECT_EQ(clicks, 0);
  group->blocks_pointer = true;
  group->alpha = 0.5f;
  touch(at(c.x, c.y), at(c.x, c.y));
  EXPECT_EQ(clicks, 1);
  // The panel's alpha reaches what is drawn.
  ASSERT_FALSE(backend.last_frame().items.empty());
  EXPECT_FLOAT_EQ(backend.last_frame().items.back().color.a, 0.5f);
}

TEST_F(UiTest, AHiddenOrFoldedPanelTakesNoTouches) {
  // A second button lies under the panel's; whatever the panel does not take goes through to it.
  int below = 0;
  SceneObject& canvas = *game->find("Canvas");
  SceneObject& under = create_object("Under", &canvas);
  under.add<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {200, 100});
  under.add<Image>();
  under.add<Button>().add_listener([&] { ++below; });
  under.transform.set_sibling_index(0);
  step();
  RectTransform& panel = *game->find("Panel")->get<RectTransform>();
  struct Case {
    const char* name;
    float alpha;
    Vec2 scale;
    bool on_panel;
  } cases[] = {
      {"shown", 1, {1, 1}, true},   {"faint", 0.05f, {1, 1}, true},        {"faded out", 0, {1, 1}, false},
      {"folded", 1, {1, 0}, false}, {"folded sideways", 1, {0, 1}, false}, {"half folded", 1, {1, 0.5f}, true}};
  const Vec2 c = Canvas::size() * 0.5f;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    group->alpha = k.alpha;
    panel.scale = k.scale;
    clicks = below = 0;
    touch(at(c.x, c.y), at(c.x, c.y));
    EXPECT_EQ(clicks, k.on_panel ? 1 : 0);
    EXPECT_EQ(below, k.on_panel ? 0 : 1);
    // Far from both buttons nothing is touched, folded or not.
    touch(at(c.x + 300, c.y + 300), at(c.x + 300, c.y + 300));
    EXPECT_EQ(clicks + below, 1);
  }
}
