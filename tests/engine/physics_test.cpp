/*
 * Checks what the ray under the pointer hits and when colliders report an overlap. The fixture
 * builds a scene with one camera at z -10; a picking test adds objects, then pick() puts the
 * pointer on a world point and returns the name of the object hit, or "none". The overlap test
 * does no picking: it steps the game and reads what its probes wrote to a journal.
 */
#include "tests/engine/engine_fixture.h"

using namespace engine;

class PhysicsTest : public EngineTest {
 protected:
  Camera* cam = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    make([this] {
      SceneObject& c = create_object("Camera");
      c.transform.local_position = {0, 0, -10};
      cam = &c.add<Camera>();
    });
  }
  BoxCollider& box(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}) {
    SceneObject& o = create_object(name);
    o.transform.local_position = pos;
    BoxCollider& b = o.add<BoxCollider>();
    b.set_size(size);
    return b;
  }
  const char* pick(Vec2 world, float max_distance = 100) {
    game->input().move(cam->world_to_screen({world.x, world.y, 0}));
    RayHit hit;
    return game->physics().pick_pointer(max_distance, hit) ? hit.collider->object().name.c_str() : "none";
  }
};

TEST_F(PhysicsTest, NearestEnabledColliderOnAnActiveObjectWins) {
  box("far", {0, 0, 5});
  BoxCollider& near = box("near", {0, 0, 0});
  // Nearest in depth of the three, yet its span of x 2.5 to 3.5 keeps it off the rays at x 0 and
  // 1.6.
  box("aside", {3, 0, -5});
  EXPECT_STREQ(pick({0, 0}), "near");
  near.set_enabled(false);
  EXPECT_STREQ(pick({0, 0}), "far");
  near.set_enabled(true);
  near.object().set_active(false);
  EXPECT_STREQ(pick({0, 0}), "far");
  EXPECT_STREQ(pick({3, 0}), "aside");
  EXPECT_STREQ(pick({1.6f, 0}), "none");
}

TEST_F(PhysicsTest, GreatestDistanceLimitsThePick) {
  box("board", {0, 0, 0}, {1, 1, 0.2f});
  // The camera is 10 units in front; the box's face is at 9.9.
  EXPECT_STREQ(pick({0, 0}, 9.8f), "none");
  EXPECT_STREQ(pick({0, 0}, 10.0f), "board");
  SceneObject& o = create_object("ball");
  o.transform.local_position = {4, 0, 0};
  o.add<SphereCollider>().radius = 0.5f;
  // 0.3 both ways is 0.42 from the centre, inside the radius of 0.5; 0.4 both ways is 0.57,
  // outside the ball though a box of that width would still be hit.
  EXPECT_STREQ(pick({4.3f, 0.3f}), "ball");
  EXPECT_STREQ(pick({4.4f, 0.4f}), "none");
}

TEST_F(PhysicsTest, AColliderFlattenedAcrossTheRayIsHitNowhere) {
  // A flattened collider lies in front of a normal one.
  struct Case {
    const char* name;
    Vec3 scale;
    float rotation;
    bool sphere;
    const char* at_centre;
  } cases[] = {{"box, no scale", {0, 0, 0}, 0, false, "under"},
               {"box, no width", {0, 1, 1}, 0, false, "under"},
               {"box, no height, turned", {1, 0, 1}, 30, false, "under"},
               {"box, no depth still faces the ray", {1, 1, 0}, 0, false, "flat"},
               {"sphere, no scale", {0, 0, 0}, 0, true, "under"},
               {"sphere, no width", {0, 1, 1}, 0, true, "under"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& parent = create_object("parent");
    parent.transform.local_scale = c.scale;
    parent.transform.local_rotation = c.rotation;
    SceneObject& flat = create_object("flat");
    // False keeps the child's local values, so the parent's zero scale and turn reach the
    // collider.
    flat.transform.set_parent(&parent.transform, false);
    if (c.sphere)
      flat.add<SphereCollider>();
    else
      flat.add<BoxCollider>().set_size({1, 1, 0.2f});
    SceneObject& under = box("under", {0, 0, 1}).object();
    EXPECT_STREQ(pick({0, 0}), c.at_centre);
    EXPECT_STREQ(pick({5, -4}), "none");
    // Objects stay in the scene from row to row, so these are switched off to keep them out of the
    // next row's pick.
    parent.set_active(false);
    under.set_active(false);
  }
}

TEST_F(PhysicsTest, ABoxOnASpriteTakesTheSpritesSize) {
  SceneObject& o = create_object("tile");
  o.transform.local_scale = {2, 2, 1};
  auto& sr = o.add<SpriteRenderer>();
  auto tex = std::make_shared<Texture>();
  tex->width = 100;
  tex->height = 50;
  // 100 by 50 pixels at 100 a unit is 1 by 0.5, doubled by the scale to 2 by 1: y 0.45 is inside
  // the top edge at 0.5, y 0.55 is outside.
  sr.sprite = make_sprite(tex, {}, {0.5f, 0.5f}, 100);
  o.add<BoxCollider>();
  EXPECT_STREQ(pick({0.95f, 0.45f}), "tile");
  EXPECT_STREQ(pick({0.95f, 0.55f}), "none");
}

TEST_F(PhysicsTest, TriggerEnterIsSentOnceToBothSidesWhenOverlapBegins) {
  Journal j;
  auto make_probe = [&](const std::string& name, Vec3 pos, bool trigger) {
    SceneObject& o = create_object(name);
    o.transform.local_position = pos;
    o.add<SphereCollider>().is_trigger = trigger;
    Probe& p = o.add<Probe>();
    p.journal = &j;
    p.id = name;
    return &o;
  };
  SceneObject* a = make_probe("a", {0, 0, 0}, true);
  make_probe("b", {3, 0, 0}, false);
  make_probe("c", {0, 3, 0}, false);
  step(2);
  EXPECT_FALSE(j.has("a enter b"));
  // Half a unit from b, and the overlap lasts through the next three frames, so a report on each
  // frame would be counted more than once.
  a->transform.local_position = {2.5f, 0, 0};
  step(3);
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "a enter b"), 1);
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "b enter a"), 1);
  // Two solid colliders never report.
  game->find("c")->transform.local_position = {3, 0.2f, 0};
  step(2);
  EXPECT_FALSE(j.has("b enter c"));
  // The probes hold a pointer to j, a local, and write to it when destroyed, so the game must go
  // first.
  game.reset();
}
