// The pair board through the real scene: the deal, the grid, the entry, the turns and the
// attempts, all driven by touches.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/pair/pair_fixture.h"

using engine::Vec2;

namespace {
// Takes a copy, so the board's own deal keeps its order.
std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}
// The IDs of the last "deal:" line in the log.
std::vector<int> logged_deal() {
  std::vector<int> ids;
  for (const engine::log::Line& l : engine::log::recent())
    if (l.text.rfind("deal:", 0) == 0) {
      // Starting over at each deal line leaves the last one; with no such line the result is
      // empty.
      ids.clear();
      std::istringstream in(l.text.substr(5));
      for (int v; in >> v;) ids.push_back(v);
    }
  return ids;
}
}  // namespace

// One scene plays all five sizes in turn, so each pass must end its round and wait for an empty
// board before the next size is chosen.
TEST(C_InitGame, DealsEveryPictureTwiceOnEverySize) {
  const int counts[] = {6, 8, 12, 16, 20};
  PairScene s;
  for (int size = 0; size < 5; ++size) {
    SCOPED_TRACE(size);
    s.choose_size(size);
    s.start();
    ASSERT_EQ(s.items(), static_cast<std::size_t>(counts[size]));
    std::vector<int> want;
    // Six items must hold 0 0 1 1 2 2 in some order; twenty hold 0 to 9 twice.
    for (int v = 0; v < counts[size] / 2; ++v) want.insert(want.end(), {v, v});
    EXPECT_EQ(sorted(s.board().m_ArrayID), want);
    EXPECT_EQ(logged_deal(), s.board().m_ArrayID);
    s.wait_for_play();
    // Item k carries entry k of the deal, and its picture and tint are those of its pair.
    for (int k = 0; k < counts[size]; ++k) {
      int id = s.board().m_ArrayID[static_cast<std::size_t>(k)];
      EXPECT_EQ(s.item(k).m_ID, id);
      EXPECT_EQ(s.item(k).ms_ItemPucture->sprite, s.board().ml_ItemsPicture.at(static_cast<std::size_t>(id)));
      EXPECT_EQ(s.item(k).ms_ItemPucture->color, s.item(k).ml_Colors.at(static_cast<std::size_t>(id)));
    }
    // Lose the round quickly to get back to an empty board.
    s.buttons().f_SetSpeed(1000);
    // At speed 1000 the round's time soon runs out. The loop goes on only when the items are gone
    // and the panel is back at full scale, and the speed has to return to 1 or the next round
    // would run out just as fast.
    ASSERT_TRUE(s.h.step_until([&] { return s.items() == 0; }, 5));
    ASSERT_TRUE(s.h.step_until([&] { return s.panel_scale(s.control().m_SpeemPanel) == 1; }, 6));
    s.buttons().f_SetSpeed(1);
  }
}

TEST(C_InitGame, LaysTheBoardOutAroundItsParentFromTheBottomLeft) {
  // Items fill column by column from the bottom left, 1.4 apart across and 1.2 apart upward,
  // centred on the parent. Size 0 has 2 columns of 3, so item 3 begins the second column at (0.7,
  // -1.2); size 4 has 4 columns of 5, so item 5 begins it at (-0.7, -2.4).
  struct Case {
    int size;
    std::vector<Vec2> at;  // items 0, 1, x and the last
    int x;
  };
  const Case cases[] = {
      {0, {{-0.7f, -1.2f}, {-0.7f, 0}, {0.7f, -1.2f}, {0.7f, 1.2f}}, 3},
      {4, {{-2.1f, -2.4f}, {-2.1f, -1.2f}, {-0.7f, -2.4f}, {2.1f, 2.4f}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    PairScene s;
    s.choose_size(c.size);
    s.start();
    int last = static_cast<int>(s.items()) - 1;
    const int ks[] = {0, 1, c.x, last};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(s.where(ks[i]).x, c.at[static_cast<std::size_t>(i)].x, 1e-4) << "item " << ks[i];
      EXPECT_NEAR(s.where(ks[i]).y, c.at[static_cast<std::size_t>(i)].y, 1e-4) << "item " << ks[i];
    }
    for (int k = 0; k <= last; ++k) EXPECT_EQ(s.item(k).object().parent(), s.board().ms_parent);
  }
}

TEST(C_InitGame, ItemsEnterToHalfScaleThenShowTheirPicturesAndTurnBackAfterTheCountdown) {
  PairScene s;
  s.start();
  double pressed = s.h.now();
  EXPECT_EQ(log_lines("next"), 0);
  EXPECT_FALSE(s.board().f_isAllGIReady());
  // One second later every item starts its entry.
  ASSERT_TRUE(s.h.step_until([&] { return log_lines("next") >= 6; }, 2));
  EXPECT_NEAR(s.h.now() - pressed, 1.0, 0.05);
  // The comparison is exact, so the entry must end on 0.5 itself.
  ASSERT_TRUE(s.h.step_until([&] { return s.item(0).transform().local_scale.y == 0.5f; }, 2));
  EXPECT_EQ(s.item(0).transform().local_scale.x, 0.5f);
  EXPECT_FALSE(s.item(0).m_IsReady);
  EXPECT_EQ(s.state(0), "Down");
  // Half a second at rest, then face up.
  ASSERT_TRUE(s.h.step_until([&] { return s.board().f_isAllGIReady(); }, 1));
  // Items can be ready before their turn has ended; this gives the turn time to finish.
  s.h.step_seconds(0.4);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(s.state(k), "Up");
    EXPECT_FALSE(s.collider_on(k)) << "a face-up picture takes no touches";
  }
  // The countdown turns them all face down again, their colliders back on.
  s.wait_for_play();
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(s.item(k).m_IsReady);
}

TEST(C_GameItem, TurnsAsARealFlipNarrowingToNothingAndWideningOnTheOtherFace) {
  PairScene s;
  s.begin();
  engine::SceneObject* card = s.item(0).object().find_child("Card");
  auto* back = card->get<engine::SpriteRenderer>();
  auto* face = card->find_child("Face")->get<engine::SpriteRenderer>();
  s.touch(0);
  float narrowest = 1;
  // The order matters: the back must be seen narrowing alone before the face appears alone, so a
  // card that changes faces at full width does not pass.
  bool back_then_face = false, saw_back_narrowing = false;
  for (int f = 0; f < 30; ++f) {
    float w = card->transform.local_scale.x;
    narrowest = std::min(narrowest, w);
    if (back->enabled() && !face->enabled() && w < 1) saw_back_narrowing = true;
    if (saw_back_narrowing && face->enabled() && !back->enabled()) back_then_face = true;
    s.h.step();
  }
  // No frame need fall on the exact middle of the turn, so a width under 0.1 is enough.
  EXPECT_LT(narrowest, 0.1f);
  EXPECT_TRUE(back_then_face);
  EXPECT_EQ(card->transform.local_scale.x, 1);
  EXPECT_EQ(s.state(0), "Up");
}

TEST(C_GameItem, SwitchesItsColliderFromText) {
  PairScene s;
  s.start();
  C_GameItem& item = s.item(0);
  // The cases build on each other, so their order counts. Letter case and surrounding blanks do
  // not matter, and a text that is neither true nor false leaves the collider as it was: "yes"
  // keeps the false set before it, "" and "0" keep the true.
  const std::pair<const char*, bool> cases[] = {{"false", false},  {"True", true}, {" FALSE ", false}, {"yes", false},
                                                {" true\t", true}, {"", true},     {"0", true}};
  for (auto [text, want] : cases) {
    SCOPED_TRACE(text);
    item.f_SetBoxColAn(text);
    EXPECT_EQ(s.collider_on(0), want);
  }
}

TEST(C_GameControl1, GroupsReleasedItemsTwoByTwoIntoAttempts) {
  PairScene s;
  s.begin();
  auto [a, b] = s.mismatch();
  int other = -1;
  for (int k = 0; k < 6; ++k)
    if (k != a && k != b) other = k;
  s.touch(a);
  EXPECT_EQ(log_lines("create items"), 1);
  // Attempts are stored under a running number. The first picture opens attempt 0, the second
  // closes it, and keys then holds 1, the number of the next attempt.
  ASSERT_EQ(s.control().md_Items.count(0), 1u);
  EXPECT_EQ(s.control().md_Items[0].ml_Items.size(), 1u);
  EXPECT_EQ(s.control().m_SetItemCount, 1);
  EXPECT_EQ(log_lines("count  1 isNull  True"), 1);
  s.touch(b);
  EXPECT_EQ(s.control().keys, 1);
  EXPECT_EQ(s.control().m_SetItemCount, 0);
  EXPECT_TRUE(s.control().md_Items.empty()) << "a checked attempt is removed";
  EXPECT_EQ(log_lines("count  2 isNull  True"), 1);
  EXPECT_EQ(s.h.times_played("effects 11"), 2);
  s.h.step_seconds(1);
  s.touch(other);
  EXPECT_EQ(s.control().md_Items.count(1), 1u) << "the next item opens attempt 1";
  EXPECT_EQ(log_lines("create items"), 2);
}

TEST(C_GameControl1, RemovesAFoundPairAndTurnsAWrongOneBackHalfASecondAfterTheRelease) {
  PairScene s;
  s.begin();
  auto [a, b] = s.mismatch();
  s.touch(a);
  s.touch(b);
  double released = s.h.now();
  ASSERT_TRUE(s.h.step_until([&] { return s.state(a) == "TurnDown"; }, 2));
  EXPECT_NEAR(s.h.now() - released, 0.5, 0.04);
  EXPECT_EQ(s.state(b), "TurnDown");
  // The pair found next may include this item, so it has to be face down and touchable first.
  ASSERT_TRUE(s.h.step_until([&] { return s.state(a) == "Down" && s.collider_on(a); }, 1));

  auto [c, d] = s.pairs().at(0);
  s.touch(c);
  s.touch(d);
  released = s.h.now();
  EXPECT_FALSE(s.item(c).m_IsReady) << "a matched item is not ready from the match on";
  EXPECT_EQ(s.control().m_ParaCount, 1);
  ASSERT_TRUE(s.h.step_until([&] { return !s.item(c).object().active_self(); }, 2));
  EXPECT_NEAR(s.h.now() - released, 0.5, 0.04);
  EXPECT_FALSE(s.item(d).object().active_self());
  EXPECT_NE(s.h.find("Pair Sparkle"), nullptr) << "the pair leaves with a particle effect";
  EXPECT_EQ(s.items(), 6u) << "hidden items stay on the board until it is deleted";
}

TEST(C_GameControl1, APressedItemCountsWhereverThePointerIsReleased) {
  PairScene s;
  s.begin();
  // The item is fixed by the press and counted by the release, so a release far off the board
  // still counts it.
  s.h.press(s.where(0));
  s.h.release({30, 30});
  EXPECT_EQ(s.control().m_SetItemCount, 1);
  ASSERT_EQ(s.control().md_Items[0].ml_Items.size(), 1u);
  EXPECT_EQ(s.control().md_Items[0].ml_Items[0], &s.item(0));
  // A press on nothing leaves the open attempt as it was.
  s.h.tap({0, 6});
  EXPECT_EQ(s.control().m_SetItemCount, 1);
}

TEST(C_GameControl1, APressAndAReleaseInOneFrameMakeOneTouch) {
  PairScene s;
  s.begin();
  auto [a, b] = s.pairs().at(0);
  bool armed = false;
  Vec2 at;
  // Both events are fed in while one frame takes its input, so the game sees them together. The
  // flag limits this to a single frame, and the point and the flag must be set before step().
  s.h.game().on_frame_input([&] {
    if (!armed) return;
    armed = false;
    Vec2 screen = world_to_screen(at);
    s.h.game().input().press(screen);
    s.h.game().input().release(screen);
  });
  at = s.where(a);
  armed = true;
  s.h.step();
  EXPECT_EQ(s.control().m_SetItemCount, 1);
  s.h.step();
  at = s.where(b);
  armed = true;
  s.h.step();
  EXPECT_EQ(s.control().m_ParaCount, 1);
  EXPECT_EQ(s.control().m_SetItemCount, 0);
}

// Mended: a tap-tap on one picture put it into an attempt twice, which counted as a pair.
TEST(C_GameControl1, AFaceUpPictureCannotBePickedAgainUntilItIsFaceDown) {
  PairScene s;
  s.begin();
  s.touch(0);
  s.touch(0);
  s.h.step_seconds(0.2);
  s.touch(0);
  EXPECT_EQ(s.control().m_SetItemCount, 1);
  EXPECT_EQ(s.control().md_Items[0].ml_Items.size(), 1u);
  EXPECT_EQ(s.h.times_played("effects 11"), 1);
  // An attempt is settled half a second after the release, so a pair wrongly made of one picture
  // would have shown by now.
  s.h.step_seconds(1.5);
  EXPECT_EQ(s.control().m_ParaCount, 0);
  EXPECT_TRUE(s.item(0).object().active_self());
  // Once a wrong pair has turned it back, it may be picked again.
  auto [a, b] = s.mismatch();
  // The pair has to start with item 0, whose attempt is still open, so that touching b closes it.
  ASSERT_EQ(a, 0);
  s.touch(b);
  ASSERT_TRUE(s.h.step_until([&] { return s.state(0) == "Down" && s.collider_on(0); }, 2));
  s.touch(0);
  EXPECT_EQ(s.control().m_SetItemCount, 1);
  // One for item 0, one for b and one for item 0 again; the refused touches made no sound.
  EXPECT_EQ(s.h.times_played("effects 11"), 3);
}

// Mended: a turn-back left pending on a face-down picture flipped it down again the moment it
// was next turned up.
TEST(C_GameItem, APictureTouchedDuringItsEntryTurnsUpAndLaterStaysUpWhenPicked) {
  PairScene s;
  s.start();
  // At half scale the item has grown in but has not yet turned up by itself, which is the moment
  // the touch has to hit.
  ASSERT_TRUE(s.h.step_until([&] { return s.item(0).transform().local_scale.y == 0.5f; }, 3));
  ASSERT_FALSE(s.item(0).m_IsReady);
  s.touch(0);
  EXPECT_EQ(s.control().m_SetItemCount, 1);
  s.h.step_seconds(0.4);
  EXPECT_EQ(s.state(0), "Up") << "an item touched before it is ready still turns up";
  s.wait_for_play();
  // The open attempt is closed by another picture and both turn back.
  auto [a, b] = s.mismatch();
  ASSERT_EQ(a, 0);
  s.touch(b);
  s.h.step_seconds(1.2);
  ASSERT_EQ(s.state(0), "Down");
  s.touch(0);
  // A second is longer than the half second before a turn-back, so one still pending would show
  // here.
  s.h.step_seconds(1);
  EXPECT_EQ(s.state(0), "Up");
}

TEST(C_InitGame, AShortPictureListLeavesThosePicturesPlainAndSaysSo) {
  PairScene s;
  // Pairs 0 and 1 keep their pictures and pair 2 has none, so two of the six items stay plain.
  s.board().ml_ItemsPicture.resize(2);
  s.start();
  ASSERT_TRUE(s.h.step_until([&] { return log_lines("next") >= 6; }, 2));
  int plain = 0;
  for (int k = 0; k < 6; ++k)
    if (s.item(k).m_ID == 2) {
      EXPECT_EQ(s.item(k).ms_ItemPucture->sprite, nullptr);
      ++plain;
    }
  EXPECT_EQ(plain, 2);
  EXPECT_EQ(log_lines("C_InitGame: no picture for pair 2"), 2);
  // The round goes on all the same.
  s.wait_for_play();
  s.find(s.pairs());
  EXPECT_EQ(log_lines("VICTORY"), 1);
}
