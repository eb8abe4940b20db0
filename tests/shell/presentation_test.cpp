// Screen fitting and the small presentation components, on the running game.
#include <gtest/gtest.h>

#include "shell/base_view.h"
#include "shell/border.h"
#include "shell/button_scale.h"
#include "shell/effects.h"
#include "shell/layers.h"
#include "shell/particles_work.h"
#include "tests/support/harness.h"

using namespace engine;

namespace {

// The view stays 8 by 12.8 world units whatever the window, so a unit is stretched rather than the
// picture cropped: at 1080x1080 a unit covers 135 pixels across but about 84 up. Screen points
// count from the bottom left, so (0, 0) is world (-4, -6.4) and (w, hgt) is world (4, 6.4).
TEST(BaseView, ShowsTheSameWorldOnEveryScreenShape) {
  const std::pair<int, int> screens[] = {{800, 1280}, {720, 1280}, {1080, 1080}, {1280, 720}, {600, 1400}};
  for (auto [w, hgt] : screens) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
    Harness h({.width = w, .height = hgt});
    h.start_at("Main");
    h.step();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    Rect view = cam->view_rect();
    EXPECT_FLOAT_EQ(view.w, 8);
    EXPECT_FLOAT_EQ(view.h, 12.8f);
    // The view's corners are the screen's corners.
    Vec2 top_right = cam->world_to_screen({4, 6.4f, 0});
    EXPECT_NEAR(top_right.x, w, 1e-3);
    EXPECT_NEAR(top_right.y, hgt, 1e-3);
    Vec3 bottom_left = cam->screen_to_world({0, 0});
    EXPECT_NEAR(bottom_left.x, -4, 1e-4);
    EXPECT_NEAR(bottom_left.y, -6.4f, 1e-4);
    EXPECT_FALSE(h.backend().screen_sleep());
  }
}

TEST(BaseView, ForgetsAssetsNothingHolds) {
  Harness h;
  h.start_at("Main");
  h.step();
  // A picture loaded and dropped again is gone once a view sets up.
  TexturePtr loose = assets::texture("sprites/white.png");
  std::weak_ptr<Texture> watch = loose;
  // From here the asset cache holds the one strong reference, which is why the next check still
  // finds the texture alive.
  loose.reset();
  ASSERT_FALSE(watch.expired());
  // The view was already set up when the scene started; calling it by hand runs the clean-up
  // again, now that the picture has no user.
  Camera::main()->object().get<BaseView>()->set_up();
  EXPECT_TRUE(watch.expired());
}

class Border : public ::testing::Test {
 protected:
  void SetUp() override {
    h.start_at("Main");
    h.step();
  }
  // Puts a reference object delta_x away from the piece and returns where the piece ends up. The
  // fields are filled in before the step, because the component does its placing in that frame.
  Vec3 place(c_border::borderSide side, Vec3 own, float delta_x) {
    SceneObject& ref = create_object("Ref");
    ref.transform.local_position = {own.x + delta_x, 0, 0};
    SceneObject& o = create_object("Edge Piece");
    o.transform.local_position = own;
    c_border& b = o.add<c_border>();
    b.me_side = side;
    b.delta = &ref;
    h.step();
    return o.transform.position();
  }
  Harness h{{.width = 720, .height = 1280}};
};

TEST_F(Border, PlacesOnEdgesCornerAndOutside) {
  using S = c_border::borderSide;
  struct Case {
    const char* name;
    S side;
    float delta_x;
    Vec3 expected;
  };
  // Edges lie at x = -4 and 4, half the 8-unit view. The off-scene sides go outward by the
  // distance to the reference whatever its sign: 1.25 gives -4 - 1.25 = -5.25, and -0.5 gives 4 +
  // 0.5 = 4.5. The piece's own x of 0.7 is dropped, z is kept, and y changes for center alone.
  const Case cases[] = {
      {"left", S::left, 1, {-4, 1.5f, 2}},
      {"right", S::right, 1, {4, 1.5f, 2}},
      {"center is the bottom-left corner", S::center, 1, {-4, -6.4f, 2}},
      {"left off scene", S::leftOffScene, 1.25f, {-5.25f, 1.5f, 2}},
      {"right off scene", S::rightOffScene, -0.5f, {4.5f, 1.5f, 2}},
      {"delta at the same x lands on the edge", S::rightOffScene, 0, {4, 1.5f, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 p = place(c.side, {0.7f, 1.5f, 2}, c.delta_x);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4);
    EXPECT_FLOAT_EQ(p.z, c.expected.z);
  }
}

// Layer and order are set before the step that applies them. The mesh ends at alpha 0, so
// something else has to fade it in, while the label's colour must come through untouched. An
// unknown layer name falls back to Default with a log line, and the order of 3 still applies.
TEST(Layers, MeshStartsInvisibleInItsLayerAndTextKeepsItsColour) {
  Harness h;
  h.start_at("Main");
  h.step();
  SceneObject& mesh = create_object("Mesh");
  QuadRenderer& q = mesh.add<QuadRenderer>();
  C_Layers& l = mesh.add<C_Layers>();
  l.layer = "Foreground";
  l.order = 7;
  SceneObject& text = create_object("Words");
  TextLabel& t = text.add<TextLabel>();
  t.color = Color(0.2f, 0.4f, 0.6f, 0.8f);
  C_TExtLayers& tl = text.add<C_TExtLayers>();
  tl.layer = "no such layer";
  tl.order = 3;
  h.step();
  EXPECT_EQ(q.material_color, Color(1, 1, 1, 0));
  EXPECT_EQ(q.sorting_layer, sorting_layer_id("Foreground"));
  EXPECT_EQ(q.order_in_layer, 7);
  EXPECT_EQ(t.sorting_layer, sorting_layer_id("Default"));
  EXPECT_EQ(t.order_in_layer, 3);
  EXPECT_EQ(t.color, Color(0.2f, 0.4f, 0.6f, 0.8f));
  EXPECT_TRUE(log::contains("no sorting layer named \"no such layer\"; using Default"));
}

class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    h.start_at("Main");
    h.step();
    fx = C_Effects::Instance;
    ASSERT_NE(fx, nullptr);
    SceneObject& canvas = create_object("Panel Canvas");
    canvas.add<Canvas>();
    panel = &create_object("Panel", &canvas);
    rt = &panel->add<RectTransform>();
  }
  // Steps until the fold ends and returns the frame count. The cap of 200 keeps a fold that
  // doesn't end from hanging the run; the resulting count then fails the callers' limits.
  int frames_until_done() {
    int n = 0;
    while (fx->folding(*panel) && n < 200) {
      h.step();
      ++n;
    }
    return n;
  }
  Harness h;
  C_Effects* fx = nullptr;
  SceneObject* panel = nullptr;
  RectTransform* rt = nullptr;
};

// 0.2 s at 60 frames a second is 12 frames; up to two more are allowed for starting and finishing.
TEST_F(Effects, FoldOpenTakesAFifthOfASecond) {
  rt->scale = {1, 0};
  fx->f_ShowUI(*panel, true);
  int n = frames_until_done();
  EXPECT_GE(n, 12);
  EXPECT_LE(n, 14);
  EXPECT_EQ(rt->scale, Vec2(1, 1));
}

// The panel is already at full scale, so the fold has no distance to cover and finishes in its
// first frame.
TEST_F(Effects, FoldOfAnOpenPanelEndsAfterOneFrame) {
  fx->f_ShowUI(*panel, true);
  EXPECT_EQ(frames_until_done(), 1);
  EXPECT_EQ(rt->scale, Vec2(1, 1));
}

// Three frames of closing leave the panel partly folded. Opening it must stop the closing routine,
// or two routines would pull the scale in opposite directions; one running routine proves the
// swap. The way back is shorter than a full fold, hence fewer than 14 frames.
TEST_F(Effects, ANewFoldReplacesTheRunningOne) {
  fx->f_ShowUI(*panel, false);
  h.step(3);
  fx->f_ShowUI(*panel, true);
  EXPECT_EQ(fx->running_routines(), 1u);
  EXPECT_LT(frames_until_done(), 14);
  EXPECT_EQ(rt->scale, Vec2(1, 1));
  EXPECT_EQ(fx->running_routines(), 0u);
}

TEST(ButtonScale, ClickShrinksBrieflyAndASecondClickIsCutShortByTheFirst) {
  Harness h;
  h.start_at("Main");
  h.step();
  SceneObject& b = create_object("Squeezed");
  buttonScale& s = b.add<buttonScale>();
  h.step();
  // f_ButtonDown returns the component, so its scale can be read in the same expression. It
  // shrinks z as well, whereas buttonClick below leaves z at 1.
  EXPECT_EQ(s.f_ButtonDown().scale(), Vec3(0.93f, 0.93f, 0.93f));
  s.f_buttonUp();
  EXPECT_EQ(s.scale(), Vec3(1, 1, 1));

  s.buttonClick();
  EXPECT_EQ(s.scale(), Vec3(0.93f, 0.93f, 1));
  h.step(4);
  // The second click comes 4/60 = 0.067 s after the first, so its own restore is due at about
  // 0.197 s. The wait below ends near 0.147 s, past the first restore at 0.13 s and before the
  // second.
  s.buttonClick();
  // The first click's restore comes 0.13 s after it, ending the second one's shrink early.
  h.step_seconds(0.13 - 4.0 / 60 + 1.0 / 60);
  EXPECT_EQ(s.scale(), Vec3(1, 1, 1));
}

// Destroyed objects can still be in the list, so a matching name alone doesn't count as existing.
bool exists(Harness& h, std::string_view name) {
  for (auto& o : h.game().objects())
    if (o->name == name && !o->destroyed()) return true;
  return false;
}

TEST(Particles, EffectObjectLivesAsLongAsItsDurationAndIsSwitchedOn) {
  Harness h;
  h.start_at("Main");
  h.step();
  SceneObject& fx = create_object("Sparks");
  ParticleSystem& ps = fx.add<ParticleSystem>();
  ps.settings.duration = 0.5f;
  fx.add<ParticleLifwTime>();
  // Switched off before its first frame, the effect doesn't use up its lifetime: it outlasts the
  // one-second wait, twice its duration.
  fx.set_active(false);
  SceneObject& trigger = create_object("Trigger");
  ParticleWork& work = trigger.add<ParticleWork>();
  work.particle1 = &fx;
  h.step_seconds(1);
  ASSERT_TRUE(exists(h, "Sparks")) << "an inactive effect waits";

  // Activation starts the 0.5 s life. One frame plus 0.4 s is about 0.42 s, still alive; another
  // 0.15 s makes about 0.57 s, and the object is gone.
  work.ParticleAction();
  h.step();
  EXPECT_TRUE(ps.is_playing());
  h.step_seconds(0.4);
  EXPECT_TRUE(exists(h, "Sparks"));
  h.step_seconds(0.15);
  EXPECT_FALSE(exists(h, "Sparks"));
}

}  // namespace
