/*
 * Checks the life of a scene: the order of hooks, loading another scene, surviving a load,
 * switching off a parent, templates, transforms and what a load frees. A test builds its scenes
 * with make, where the first builder is scene 0 and a second one scene 1. It then steps frames and
 * reads the journal its probes write to, the game's lookups or the last frame the backend drew. A
 * load that was asked for shows only once the next frame begins, so its checks follow a step.
 */
#include "tests/engine/engine_fixture.h"

using namespace engine;

class SceneTest : public EngineTest {
 protected:
  Journal journal;
  Probe& probe(const std::string& id, SceneObject* parent = nullptr) {
    Probe& p = create_object(id, parent).add<Probe>();
    // Set after add, yet in time for the first hook: inside make, awake waits until the builder is
    // done.
    p.journal = &journal;
    p.id = id;
    return p;
  }
};

TEST_F(SceneTest, HooksRunAwakeStartUpdateInCreationOrder) {
  make([this] {
    probe("a");
    probe("b");
  });
  step();
  // Both awakes run before the first start, and both starts before the first update, not one
  // object's hooks at a time.
  EXPECT_EQ(journal.lines,
            (std::vector<std::string>{"a awake", "b awake", "a start", "b start", "a update", "b update"}));
}

TEST_F(SceneTest, AwakeInABuilderSeesFieldsSetAfterAdding) {
  struct Reader : Component {
    int value = 0, seen = -1;
    void awake() override { seen = value; }
  };
  Reader* r = nullptr;
  make([&] {
    r = &create_object("r").add<Reader>();
    r->value = 7;
  });
  // 0 would mean awake ran inside add, -1 that it had not run; 7 shows it ran after the builder,
  // with no step needed.
  EXPECT_EQ(r->seen, 7);
}

// A load asked for during a frame lets the rest of that frame run and comes in at the start
// of the next, whose starts and updates run before the new scene is first drawn: a quad its
// start hides is never drawn as built.
TEST_F(SceneTest, LoadByIndexOrAnyNameComesInAtTheStartOfTheNextFrame) {
  for (auto load : std::vector<std::function<bool(Game&)>>{[](Game& g) { return g.load_scene(1); },
                                                           [](Game& g) { return g.load_scene("Main"); },
                                                           [](Game& g) { return g.load_scene("main"); }}) {
    journal.lines.clear();
    make(
        [this, load] {
          probe("first");
          create_object("loader").add<Binding>().on_update = [this, load] {
            // Asks in frame 2 only, between the updates of first and second, which follow creation
            // order.
            if (game->scene_index() == 0 && game->time().frame() == 2) ASSERT_TRUE(load(*game));
          };
          probe("second");
        },
        [this] {
          probe("menu");
          SceneObject& cam = create_object("Camera");
          cam.transform.local_position = {0, 0, -10};
          cam.add<Camera>().orthographic_size = 6.4f;
          SceneObject& o = create_object("hidden at start");
          o.add<QuadRenderer>().size = {1, 1};
          // Without this the quad, 10 units in front of the camera, would be drawn, so an empty
          // frame shows that the start came first.
          o.add<Binding>().on_start = [&o] { o.set_active(false); };
        });
    int frames = 0;
    while (game->scene_index() == 0 && frames < 5) {
      step();
      ++frames;
    }
    // Asked for in frame 2, it came in at the start of frame 3; the rest of frame 2 ran first.
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(journal.has("second update"));
    EXPECT_TRUE(journal.has("first destroy"));
    EXPECT_TRUE(journal.has("menu start"));
    EXPECT_TRUE(journal.has("menu update"));
    EXPECT_EQ(game->find("first"), nullptr);
    // The first frame that drew the new scene drew it after its start.
    EXPECT_TRUE(backend.last_frame().items.empty()) << backend.last_frame().items.size() << " items drawn";
    game.reset();
  }
}

TEST_F(SceneTest, UnknownSceneLogsAnErrorAndChangesNothing) {
  make([this] { probe("keep"); });
  step();
  EXPECT_FALSE(game->load_scene(9));
  EXPECT_FALSE(game->load_scene("Nowhere"));
  // Gives a load wrongly put off to the next frame the time to show up.
  step(2);
  EXPECT_EQ(game->scene_index(), 0);
  EXPECT_NE(game->find("keep"), nullptr);
  EXPECT_TRUE(log::contains("cannot load scene: no scene with build index 9"));
  EXPECT_TRUE(log::contains("cannot load scene: no scene named \"Nowhere\""));
}

TEST_F(SceneTest, ObjectsMarkedToSurviveStayWithTheirChildrenAndRoutines) {
  struct Ticker : Component {
    int ticks = 0;
    Routine tick() {
      for (;;) {
        ++ticks;
        co_await next_frame();
      }
    }
  };
  Ticker* t = nullptr;
  make([&] {
    SceneObject& root = create_object("keeper");
    create_object("child", &root);
    t = &root.add<Ticker>();
    // Marking a child marks its root.
    root.child(0)->dont_destroy_on_load();
    probe("scene-only");
  });
  step();
  t->start_routine(t->tick());
  game->load_scene(1);
  step(3);
  EXPECT_NE(game->find("keeper"), nullptr);
  EXPECT_NE(game->find("child"), nullptr);
  EXPECT_EQ(game->find("scene-only"), nullptr);
  // One tick on starting and one in each of the 3 frames makes 4, so the routine missed no frame
  // over the load.
  EXPECT_GE(t->ticks, 4);
}

TEST_F(SceneTest, DeactivatingAParentHidesItsChildren) {
  SpriteRenderer* sr = nullptr;
  Probe* child = nullptr;
  make([&] {
    SceneObject& parent = create_object("parent");
    child = &probe("child", &parent);
    // Outside the parent, so it stays active, and an empty frame comes from the hidden sprite, not
    // from a missing camera.
    create_object("Camera").add<Camera>();
    sr = &create_object("sprite", &parent).add<SpriteRenderer>();
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 100;
    sr->sprite = make_sprite(tex, {}, {0.5f, 0.5f}, 100, "square");
  });
  step();
  ASSERT_EQ(backend.last_frame().items.size(), 1u);
  int before = child->updates;
  game->find("parent")->set_active(false);
  step(2);
  EXPECT_EQ(child->updates, before);
  EXPECT_FALSE(child->object().active_in_hierarchy());
  // The child's own switch is untouched; only the answer that takes its parents into account
  // changes.
  EXPECT_TRUE(child->object().active_self());
  EXPECT_TRUE(backend.last_frame().items.empty());
}

TEST_F(SceneTest, TemplatesMakeFreshCopies) {
  make([] {});
  // A template is a function that builds the object, so each instantiate runs it again and gives a
  // separate object.
  Template tile = [](SceneObject* parent) -> SceneObject& {
    SceneObject& o = create_object("Tile", parent);
    o.tag = "GameItem";
    o.add<Probe>();
    return o;
  };
  SceneObject& a = game->instantiate(tile);
  SceneObject& b = game->instantiate(tile);
  EXPECT_NE(&a, &b);
  EXPECT_EQ(game->find_all_with_tag("GameItem").size(), 2u);
  game->destroy(a);
  step();
  EXPECT_EQ(game->find_all_with_tag("GameItem").size(), 1u);
}

TEST(Transform, WorldPlacementFollowsParentAndReparentingKeepsIt) {
  SceneObject parent("p", 1), child("c", 2);
  parent.transform.local_position = {2, 1, 0};
  parent.transform.local_rotation = 90;
  parent.transform.local_scale = {2, 2, 1};
  child.transform.set_parent(&parent.transform, false);
  child.transform.local_position = {1, 0, 0};
  // The parent scales (1, 0) to (2, 0), turns it by 90 degrees to (0, 2) and moves it by (2, 1),
  // which gives (2, 3).
  Vec3 w = child.transform.position();
  EXPECT_NEAR(w.x, 2, 1e-5);
  EXPECT_NEAR(w.y, 3, 1e-5);
  EXPECT_NEAR(child.transform.rotation(), 90, 1e-5);
  // True keeps the world placement, so with no parent the local values become the world ones:
  // position (2, 3), scale 2.
  child.transform.set_parent(nullptr, true);
  EXPECT_NEAR(child.transform.local_position.x, 2, 1e-5);
  EXPECT_NEAR(child.transform.local_position.y, 3, 1e-5);
  EXPECT_NEAR(child.transform.local_scale.x, 2, 1e-5);
}

namespace {
// Counts its own end, so a test can see the scene free it.
struct Owned : Component {
  // The counter is shared with the test, which can still read it after the component is gone.
  std::shared_ptr<int> freed;
  ~Owned() override {
    if (freed) ++*freed;
  }
  // The list and the text are taken by value, so the routine keeps its own copies across the wait,
  // when the caller's arguments are gone.
  Routine after(float s, std::shared_ptr<std::vector<std::string>> fired, std::string what) {
    co_await seconds(s);
    fired->push_back(what);
  }
};
}  // namespace

TEST_F(SceneTest, ALoadReleasesTheOldWorldAndKeepsTheSurvivorsWhole) {
  auto fired = std::make_shared<std::vector<std::string>>();
  auto old_freed = std::make_shared<int>(0), kept_freed = std::make_shared<int>(0);
  make(
      [&] {
        SceneObject& keeper = create_object("keeper");
        create_object("keeper child", &keeper);
        keeper.dont_destroy_on_load();
        keeper.add<Owned>().freed = kept_freed;
        create_object("old").add<Owned>().freed = old_freed;
        create_object("old target");
      },
      [] {
        // The old scene made four objects and this one makes five, so a stale timed removal that
        // went by a reused place or number could hit one of these.
        for (const char* name : {"menu 1", "menu 2", "menu 3", "menu 4", "menu 5"}) create_object(name);
      });
  step();
  auto* old = game->find("old")->get<Owned>();
  auto* keeper = game->find("keeper")->get<Owned>();
  // Old and keeper each get a routine and a delayed call, and an object of each side a timed
  // removal, all due at 0.5 s. The load comes in well before that, so what still happens later
  // shows what it kept. The routine's number is stored because old itself is freed.
  std::uint64_t old_routine = old->start_routine(old->after(0.5f, fired, "old routine")).id;
  old->invoke("old call", 0.5f, [fired] { fired->push_back("old call"); });
  game->destroy(*game->find("old target"), 0.5f);
  std::uint64_t kept_routine = keeper->start_routine(keeper->after(0.5f, fired, "kept routine")).id;
  keeper->invoke("kept call", 0.5f, [fired] { fired->push_back("kept call"); });
  game->destroy(*game->find("keeper child"), 0.5f);

  game->load_scene(1);
  step();
  EXPECT_EQ(*old_freed, 1);
  EXPECT_EQ(*kept_freed, 0);
  EXPECT_EQ(game->find("old"), nullptr);
  EXPECT_FALSE(RoutineHandle{old_routine}.running());
  EXPECT_TRUE(RoutineHandle{kept_routine}.running());
  EXPECT_TRUE(keeper->is_invoking("kept call"));
  // Only the survivor's timed removal is still waiting.
  EXPECT_EQ(game->scene().scheduler().pending_removals(), 1u);

  step(40);
  // The order in which the two fire is not what is checked, so they are sorted first.
  std::sort(fired->begin(), fired->end());
  EXPECT_EQ(*fired, (std::vector<std::string>{"kept call", "kept routine"}));
  EXPECT_NE(game->find("keeper"), nullptr);
  EXPECT_EQ(game->find("keeper child"), nullptr);
  // The survivor's removal named its own child, not an object the new scene made.
  for (const char* name : {"menu 1", "menu 2", "menu 3", "menu 4", "menu 5"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(game->find(name), nullptr);
  }
}
