/*
 * Exercises a cell's numbering, its changes of look and its jump away from overlapping items,
 * inside real scenes. The tests build extra cells beside the scene's own, set their fields, and
 * then step a frame so that the component starts with those values. Results are read from the
 * cell's fields, the sprite on its renderer, its position and the log. The log is cleared before
 * checks that must not be met by older messages.
 */
#include "shell/round_cell.h"

#include <gtest/gtest.h>

#include <string>

#include "circle/circle_game.h"
#include "numbers/numbers_game.h"
#include "numbers/numbers_scene.h"
#include "tests/support/harness.h"

using namespace engine;

namespace {

SpritePtr sprite(const char* name) { return assets::sprite(std::string("sprites/cells/") + name + ".png", 200); }

// A cell as a scene places it: sprite, tag, box and the component.
C_Cell& make_cell(std::string name, Vec3 at, bool auto_id, std::string tag = "GameItem", bool trigger = false) {
  SceneObject& o = create_object(std::move(name));
  o.tag = std::move(tag);
  o.transform.local_position = at;
  o.add<SpriteRenderer>().sprite = sprite("cell_default");
  BoxCollider& box = o.add<BoxCollider>();
  box.set_size({1, 1, 0.2f});
  box.is_trigger = trigger;
  // The component is added last, when its renderer and collider are already on the object. The
  // fields below still count, since the component starts in the next frame.
  C_Cell& c = o.add<C_Cell>();
  c.AutoID = auto_id;
  c.Circle_True = sprite("cell_light");
  c.Circle_False = sprite("cell_dark");
  return c;
}

SpritePtr shown(C_Cell& c) { return c.object().get<SpriteRenderer>()->sprite; }

}  // namespace

TEST(C_Cell, NumbersItselfFromItsNameOnlyWithAutoID) {
  Harness h;
  h.start_at("circle");
  h.step();
  // The circle board: cells named by whole numbers.
  for (int id = 1; id <= 16; ++id) {
    SCOPED_TRACE(id);
    C_Cell* c = h.find(std::to_string(id))->get<C_Cell>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->f_getID(), id);
    EXPECT_EQ(c->f_Getitem(), c);
    EXPECT_EQ(c->m_DefaultColor, c->m_StartColor);
  }
  // The extra cells stand 2 units apart with boxes 1 unit wide, so they don't touch one another.
  C_Cell& named = make_cell("12", {20, 0, 0}, true);
  C_Cell& odd = make_cell("twelve", {22, 0, 0}, true);
  // The preset 5 shows that a name that can't be read as a number leaves the id as it was.
  odd.m_IDl = 5;
  C_Cell& manual = make_cell("7", {24, 0, 0}, false);
  h.step();
  EXPECT_EQ(named.m_IDl, 12);
  EXPECT_EQ(odd.m_IDl, 5);
  EXPECT_TRUE(log::contains("C_Cell: the name \"twelve\" is not a whole number"));
  // The name "7" would give an id, but without AutoID it isn't read.
  EXPECT_EQ(manual.m_IDl, 0);
  // Without AutoID the default look stays empty.
  EXPECT_EQ(manual.m_StartColor, shown(manual));
  // The start look was recorded but the default look wasn't, so going back to the default clears
  // the sprite.
  manual.f_SetDefault();
  EXPECT_EQ(shown(manual), nullptr);
  // The look is changed first; otherwise the default would already be showing and the restore
  // would prove nothing.
  named.SetLaghtDarkCell(true);
  named.f_SetDefault();
  EXPECT_EQ(shown(named), named.m_StartColor);
}

TEST(C_Cell, LooksAndTheCircleOverTheNumber) {
  Harness h;
  h.start_at("circle");
  h.step();
  C_Cell& c = make_cell("Probe", {20, 0, 0}, false);
  h.step();
  SpritePtr start = shown(c);
  c.SetLaghtDarkCell(true);
  EXPECT_EQ(shown(c), c.Circle_True);
  c.SetLaghtDarkCell(false);
  EXPECT_EQ(shown(c), c.Circle_False);

  // The light look holds one second, then the start look returns whatever was shown between.
  c.f_SetActive(true);
  // Timeline from here: dark is set at 0.5 s and still shows at 0.95 s, and the start look is back
  // by 1.05 s. Changing the look in between neither cancels nor delays the restore.
  EXPECT_EQ(shown(c), c.Circle_True);
  h.step_seconds(0.5);
  c.SetLaghtDarkCell(false);
  h.step_seconds(0.45);
  EXPECT_EQ(shown(c), c.Circle_False);
  h.step_seconds(0.1);
  EXPECT_EQ(shown(c), start);

  log::clear();
  c.f_SpriterendererSwitch(false);
  EXPECT_TRUE(log::contains("render  False"));
  EXPECT_FALSE(c.object().get<SpriteRenderer>()->enabled());
  c.f_SpriterendererSwitch(true);
  EXPECT_TRUE(log::contains("render  True"));
  EXPECT_TRUE(c.object().get<SpriteRenderer>()->enabled());

  c.f_Destroy();
  // The destroyed cell is looked up after a frame has passed, once the removal has taken effect.
  h.step();
  EXPECT_EQ(h.find("Probe"), nullptr);
}

TEST(C_Cell, JumpsAwayFromAnOverlappingGameItemOnlyInTheNumbersScene) {
  struct Case {
    const char* scene;
    const char* other_tag;
    bool can_replace;
    bool jumps;
  };
  // The first row meets the three conditions for a jump; each later row breaks one of them: the
  // other's tag, the replace flag, or the scene.
  const Case cases[] = {
      {"Number", "GameItem", true, true},
      {"Number", "Untagged", true, false},
      {"Number", "GameItem", false, false},
      {"circle", "GameItem", true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.scene) + " " + k.other_tag + (k.can_replace ? " replace" : " fixed"));
    Harness h;
    h.start_at(k.scene);
    h.step();
    log::clear();
    // This spot lies well outside the area a jump lands in (x -3 to 3, y -3.3 to 5), so a jump
    // can't be mistaken for staying put.
    Vec3 at{30, 30, 0};
    C_Cell& cell = make_cell("Probe", at, false, "GameItem", true);
    cell.m_canReplace = k.can_replace;
    // Centres 0.3 apart with boxes 1 wide overlap by 0.7, which sets off the trigger in the next
    // step.
    make_cell("Other", {30.3f, 30, 0}, false, k.other_tag, true);
    h.step();
    // The contact is logged in each case, even when the cell then stays where it is.
    EXPECT_TRUE(log::contains("triger"));
    Vec3 now = cell.transform().position();
    if (k.jumps) {
      EXPECT_TRUE(log::contains("replace"));
      EXPECT_GE(now.x, -3);
      EXPECT_LE(now.x, 3);
      EXPECT_GE(now.y, -3.3f);
      EXPECT_LE(now.y, 5);
      EXPECT_EQ(now.z, 0);
    } else {
      EXPECT_EQ(now, at);
    }
  }
}
