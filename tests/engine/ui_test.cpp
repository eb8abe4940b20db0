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
    game->on_frame_input([] {});
    Vec2 d = down, u = up;
    bool pressed = false, released = false;
    game->on_frame_input([&, d, u]() mutable {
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
