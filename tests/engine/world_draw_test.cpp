#include <cmath>

#include "tests/engine/engine_fixture.h"

using namespace engine;

class WorldDrawTest : public EngineTest {};

// How the fixture's 720x1280 window sees the world through `camera`.
DrawContext window_context(const Camera& camera) {
  DrawContext ctx;
  ctx.screen_w = 720;
  ctx.screen_h = 1280;
  ctx.pixels_per_unit = camera.pixels_per_unit();
  ctx.pixels_per_unit_x = camera.pixels_per_unit_x();
  ctx.camera_pos = camera.transform().position();
  return ctx;
}

// Quads under shared, nested and separate parents, made in an order that is not the drawing order.
TEST_F(WorldDrawTest, QuadsAreDrawnAtTheirWorldCornersInLayerOrderAndDepthOrder) {
  struct Made {
    const char* name;
    const char* parent;
    int layer, order;
    float z;
  };
  const Made made[] = {{"a1", "A", 0, 2, 0}, {"b1", "B", 0, 1, 0},  {"a2", "A", 0, 1, 3}, {"root", nullptr, -1, 9, 0},
                       {"b2", "B", 1, 0, 0}, {"a3", "A", 0, 1, -2}, {"c1", "C", 0, 2, 0}, {"a4", "A", 0, 2, 0}};
  make([&] {
    SceneObject& cam = create_object("Camera");
    cam.transform.local_position = {0.5f, -0.25f, -10};
    cam.add<Camera>().orthographic_size = 6.4f;
    SceneObject& a = create_object("A");
    a.transform.local_position = {1.5f, -2, 0.5f};
    a.transform.local_rotation = 30;
    a.transform.local_scale = {1.25f, 0.75f, 1};
    SceneObject& b = create_object("B", &a);
    b.transform.local_position = {-0.3f, 0.7f, 0.25f};
    b.transform.local_rotation = -75;
    b.transform.local_scale = {0.5f, 2, 1};
    create_object("C").transform.local_rotation = 12;
    for (const Made& m : made) {
      SceneObject& o = create_object(m.name, m.parent ? Game::get().find(m.parent) : nullptr);
      o.transform.local_position = {0.4f, -0.9f, m.z};
      o.transform.local_rotation = 7;
      auto& q = o.add<QuadRenderer>();
      q.size = {0.8f, 1.3f};
      q.sorting_layer = m.layer;
      q.order_in_layer = m.order;
    }
  });
  step();
  const std::vector<DrawItem>& items = backend.last_frame().items;
  // Layer first, then order in layer, then farther (larger depth) first, then creation order.
  const std::vector<std::string> want = {"root", "a2", "b1", "a3", "a1", "a4", "c1", "b2"};
  ASSERT_EQ(items.size(), want.size());
  const DrawContext ctx = window_context(*game->find("Camera")->get<Camera>());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i]);
    EXPECT_EQ(items[i].label, want[i]);
    const Affine m = game->find(want[i])->transform.world_matrix();
    const Vec3 corners[4] = {{-0.4f, 0.65f, 0}, {0.4f, 0.65f, 0}, {0.4f, -0.65f, 0}, {-0.4f, -0.65f, 0}};
    for (int k = 0; k < 4; ++k) {
      Vec2 p = ctx.to_window(m.apply(corners[k]));
      EXPECT_EQ(items[i].quad[k].x, p.x);
      EXPECT_EQ(items[i].quad[k].y, p.y);
    }
  }
}

// The order is kept between frames only while it still holds.
TEST_F(WorldDrawTest, TheDrawingOrderFollowsKeysChangedBetweenFrames) {
  std::vector<QuadRenderer*> quads;
  make([&] {
    create_object("Camera").add<Camera>();
    for (const char* name : {"p", "q", "r", "s"}) quads.push_back(&create_object(name).add<QuadRenderer>());
  });
  auto order = [&] {
    step();
    std::string seen;
    for (const DrawItem& d : backend.last_frame().items) seen += d.label;
    return seen;
  };
  EXPECT_EQ(order(), "pqrs");
  EXPECT_EQ(order(), "pqrs");
  quads[0]->order_in_layer = 1;
  EXPECT_EQ(order(), "qrsp");
  quads[3]->transform().local_position.z = 2;
  EXPECT_EQ(order(), "sqrp");
  // Back to equal keys: creation order again.
  quads[0]->order_in_layer = 0;
  quads[3]->transform().local_position.z = 0;
  EXPECT_EQ(order(), "pqrs");
  quads[1]->set_enabled(false);
  EXPECT_EQ(order(), "prs");
  quads[1]->set_enabled(true);
  quads[2]->sorting_layer = -1;
  EXPECT_EQ(order(), "rpqs");
  // As many renderers as before, but another set: one goes, a new one comes in front.
  game->destroy(*quads[2]);
  auto& t = create_object("t").add<QuadRenderer>();
  t.sorting_layer = -2;
  EXPECT_EQ(order(), "tpqs");
  // A depth that is no number ties with everything, so last frame's order would still look
  // sorted; the list is sorted afresh from creation order instead (p q s t), as before.
  t.sorting_layer = 0;
  quads[1]->transform().local_position.z = 0;
  EXPECT_EQ(order(), "pqst");
  quads[0]->transform().local_position.z = 1;
  quads[1]->transform().local_position.z = std::nanf("");
  quads[3]->transform().local_position.z = 2;
  EXPECT_EQ(order(), "spqt");
}

// A quad in pieces draws each piece over its own part of the quad with its own picture, in
// the quad's colour; a piece whose picture is missing shows nothing, not a flat patch.
TEST_F(WorldDrawTest, AQuadInPiecesDrawsEachPieceWithItsPictureAndNothingWhereOneIsMissing) {
  auto picture = [](int w, int h) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    return t;
  };
  TexturePtr left = picture(10, 40), right = picture(10, 40);
  QuadRenderer* q = nullptr;
  make([&] {
    create_object("Camera").add<Camera>();
    q = &create_object("framed").add<QuadRenderer>();
    q->size = {4, 2};
    q->material_color = {1, 1, 1, 0.5f};
    q->pieces = {{{0, 0, 1, 2}, left}, {{1, 0, 2, 2}, nullptr}, {{3, 0, 1, 2}, right}};
  });
  step();
  const std::vector<DrawItem>& items = backend.last_frame().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].texture, left.get());
  EXPECT_EQ(items[1].texture, right.get());
  const DrawContext ctx = window_context(*game->find("Camera")->get<Camera>());
  // The pieces' outer corners, local to the quad's centre: x from -2 to -1 and from 1 to 2.
  const float x_of[2][2] = {{-2, -1}, {1, 2}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(items[i].color.a, 0.5f);
    float lo = 1e9f, hi = -1e9f;
    for (const Vertex& v : items[i].quad) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    EXPECT_NEAR(lo, ctx.to_window({x_of[i][0], 0, 0}).x, 1e-3f) << "piece " << i;
    EXPECT_NEAR(hi, ctx.to_window({x_of[i][1], 0, 0}).x, 1e-3f) << "piece " << i;
  }
}
