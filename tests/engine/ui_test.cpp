/*
 * Drives the canvas interface through whole frames: it builds a canvas with a panel and a button,
 * feeds in pointer presses and releases, and looks at click counts and at the draw list of the
 * last frame. Changes to components take effect when step() runs, so each test changes something,
 * steps, and then checks. Positions are given in canvas units and converted to screen pixels at
 * 0.9 pixels per unit. Drawn items are found again by their label, which is the name of the
 * object.
 */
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
      // Centred on the canvas and 200 units wide, so it reaches 100 units to each side. The tests
      // use 50 units off centre as a point on the button and 300 as one beside it.
      b.add<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {200, 100});
      b.add<Image>();
      button = &b.add<Button>();
      button->add_listener([this] { ++clicks; });
    });
    step();
  }
  // Canvas units to screen pixels: the 720x1280 window shows the reference at 0.9 px per unit.
  Vec2 at(float cx, float cy) { return Canvas::canvas_to_screen({cx, cy}); }
  // Presses in one frame and releases in the next, then does nothing, though the hook stays
  // registered. Three steps cover both events and one frame after them. The two points may differ,
  // which makes a drag.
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
  // The width sets the scale: 720 / 0.9 = 800 units. The height is then 1280 / 0.9, about 1422.2
  // units, written here as 1280 * 1280 / 1152.
  EXPECT_FLOAT_EQ(Canvas::size().y, 1280 * 1280 / 1152.0f);
}

TEST_F(UiTest, AClickNeedsPressAndReleaseOverTheSameButton) {
  Vec2 c = Canvas::size() * 0.5f;
  touch(at(c.x, c.y), at(c.x + 50, c.y));
  EXPECT_EQ(clicks, 1);
  touch(at(c.x, c.y), at(c.x + 300, c.y));
  EXPECT_EQ(clicks, 1);
  // The counter is not reset between touches, so it has to stay at 1 for a release beside the
  // button and for a press beside it.
  touch(at(c.x + 300, c.y), at(c.x, c.y));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, APanelThatDoesNotBlockThePointerLetsNoClickThrough) {
  Vec2 c = Canvas::size() * 0.5f;
  group->blocks_pointer = false;
  touch(at(c.x, c.y), at(c.x, c.y));
  EXPECT_EQ(clicks, 0);
  group->blocks_pointer = true;
  // Half transparent still takes clicks; the first touch failed because of blocks_pointer alone.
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
  // Moves the new button in front of the panel in the sibling order, which puts it underneath:
  // later siblings are drawn on top and get the pointer first.
  under.transform.set_sibling_index(0);
  step();
  RectTransform& panel = *game->find("Panel")->get<RectTransform>();
  // A panel stops taking touches at alpha 0 or when either scale is 0. At 0.05 alpha, or folded to
  // half its height, the centre still belongs to it.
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
    // The touch above gave exactly one click to one of the buttons, so a sum of 1 means the far
    // touch added none.
    EXPECT_EQ(clicks + below, 1);
  }
}

namespace {
// Returns pointers into the given list, so they must be used before the list changes, as it may
// with the next step().
std::vector<const DrawItem*> drawn_named(const DrawList& list, const std::string& label) {
  std::vector<const DrawItem*> out;
  for (const DrawItem& d : list.items)
    if (d.label == label) out.push_back(&d);
  return out;
}
}  // namespace

TEST_F(UiTest, NestedElementsAreDrawnExactlyWhereTheirCanvasMatrixPutsThem) {
  SceneObject& canvas = *game->find("Canvas");
  SceneObject& outer = create_object("Outer", &canvas);
  RectTransform& o = outer.add<RectTransform>();
  // Rotations, unequal scales, off-centre pivots and mixed anchors are combined on purpose: a
  // wrong order of the transforms would go unnoticed with plain values.
  o.stretch(40);
  o.rotation = 10;
  o.scale = {0.8f, 1.2f};
  outer.add<Image>();
  // A plain object in between: below it, elements are placed on the canvas again.
  SceneObject& plain = create_object("Plain", &outer);
  SceneObject& middle = create_object("Middle", &plain);
  RectTransform& m = middle.add<RectTransform>();
  m.anchor_min = {0.2f, 0.1f};
  m.anchor_max = {0.7f, 0.9f};
  m.pivot = {0.3f, 0.6f};
  m.anchored_position = {13, -27};
  m.size_delta = {-5, 11};
  m.rotation = -33;
  middle.add<Image>();
  SceneObject& inner = create_object("Inner", &middle);
  RectTransform& i = inner.add<RectTransform>();
  i.anchor_min = {0, 0.25f};
  i.anchor_max = {1, 0.75f};
  i.pivot = {0, 1};
  i.scale = {1.5f, 0.5f};
  i.rotation = 90;
  inner.add<Image>();
  SceneObject& leaf = create_object("Leaf", &inner);
  leaf.add<RectTransform>().place({0.9f, 0.1f}, {3, 4}, {50, 20}, {1, 0});
  leaf.add<Image>();
  step();
  for (const char* name : {"Outer", "Middle", "Inner", "Leaf"}) {
    SCOPED_TRACE(name);
    RectTransform& rt = *game->find(name)->get<RectTransform>();
    std::vector<const DrawItem*> items = drawn_named(backend.last_frame(), name);
    ASSERT_EQ(items.size(), 1u);
    Affine mat = rt.canvas_matrix();
    Rect r = rt.local_rect();
    // Corners run from top left to top right, bottom right and bottom left, the order of the drawn
    // quad. Canvas y grows upwards.
    Vec3 corners[4] = {{r.x, r.y + r.h, 0}, {r.x + r.w, r.y + r.h, 0}, {r.x + r.w, r.y, 0}, {r.x, r.y, 0}};
    for (int k = 0; k < 4; ++k) {
      Vec3 p = mat.apply(corners[k]);
      EXPECT_EQ(items[0]->quad[k].x, p.x * Canvas::scale());
      // Drawn y is measured from the other edge, hence the subtraction: canvas y 100 lands at 1280
      // - 90 = 1190. The comparison is exact, so drawing must use the same matrix and the same
      // arithmetic.
      EXPECT_EQ(items[0]->quad[k].y, 1280 - p.y * Canvas::scale());
    }
  }
}

TEST_F(UiTest, ComponentsAddedOrRemovedAfterAFrameShowInTheNext) {
  SceneObject& b = *game->find("Button");
  ASSERT_EQ(drawn_named(backend.last_frame(), "Button").size(), 1u);
  // Two images on one object give two items with the same label.
  Image& second = b.add<Image>();
  step();
  EXPECT_EQ(drawn_named(backend.last_frame(), "Button").size(), 2u);
  game->destroy(second);
  step();
  EXPECT_EQ(drawn_named(backend.last_frame(), "Button").size(), 1u);

  // A panel group added on the drawn object fades it; removed, it no longer does.
  PanelGroup& fade = b.add<PanelGroup>();
  fade.alpha = 0.25f;
  step();
  ASSERT_EQ(drawn_named(backend.last_frame(), "Button").size(), 1u);
  EXPECT_FLOAT_EQ(drawn_named(backend.last_frame(), "Button")[0]->color.a, 0.25f);
  game->destroy(fade);
  step();
  // The full alpha must return, so a faded colour may not be carried over from the frame before.
  EXPECT_FLOAT_EQ(drawn_named(backend.last_frame(), "Button")[0]->color.a, 1);

  // Without a rectangle nothing is drawn; a new one places it again.
  game->destroy(*b.get<RectTransform>());
  step();
  EXPECT_TRUE(drawn_named(backend.last_frame(), "Button").empty());
  b.add<RectTransform>().place({0, 0}, {100, 50}, {20, 10});
  step();
  std::vector<const DrawItem*> back = drawn_named(backend.last_frame(), "Button");
  ASSERT_EQ(back.size(), 1u);
  // Corner 3 is the bottom left. The rectangle is 20 wide and centred on x 100, so its left edge
  // is at 90 units, or 81 pixels.
  EXPECT_FLOAT_EQ(back[0]->quad[3].x, 90 * Canvas::scale());
}
