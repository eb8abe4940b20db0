/*
 * Drives the rate-us window through the real scenes, from the launch counter that brings it up to
 * the two buttons that close it. The stored "RateUs" counts launches and makes the window due from
 * 5 on, while "RateButton" at 666 keeps it away for good. Most tests set these keys before the
 * scene starts, because the launch counts itself and the menu then asks whether the window is due.
 * "isRate" at 42 silences the rate pop-up, which otherwise goes first when both are due. The touch
 * points hold only for the shown window, so a test waits for the slide before it taps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "rating/rating_texts.h"
#include "tests/rating/rating_fixture.h"

using namespace engine;
using namespace rating_test;
using BrelLibrary::CB_RateUs;
using BrelLibrary::Enums;

namespace {

// Where the shown window's pieces are in the world.
Vec2 star(int n) { return {-2.6f + 1.3f * static_cast<float>(n - 1), 0.55f}; }
constexpr Vec2 kRateButton{1.6f, -2.05f};
constexpr Vec2 kExitButton{-1.6f, -2.05f};

class RateUsWindow : public ::testing::Test {
 protected:
  // Launch counter at 4 before this launch counts itself; the rate pop-up is kept away.
  void start_due(int counted_before = 4) {
    // The launch adds itself to the stored count, so 4 becomes 5 and the window is due, while 0
    // becomes 1 and it stays at rest.
    h.settings().set_int("RateUs", counted_before);
    h.settings().set_int("isRate", 42);
    h.start_at("Main");
    h.step();
  }
  // The exact comparison works because the slide ends on kShownY itself and not merely near it.
  bool shown() { return window().transform().local_position.y == CB_RateUs::kShownY; }
  void wait_shown() {
    ASSERT_TRUE(h.step_until([&] { return shown() && window().running_routines() == 0; }, 3));
  }
  // Closed means both switched off and back at the rest position. The position alone is not
  // enough, as it is already restored while the exit button is still held down.
  bool closed() { return !window().object().active_self() && window().transform().local_position == window().startPos; }
  float star_alpha(int n) { return window().ml_ListStars.at(n - 1)->get<SpriteRenderer>()->color.a; }

  Harness h;
};

}  // namespace

// Booting alone counts the launch, with no menu opened. A negative count is treated as 0 before
// the launch is added, so -7 becomes 1 and not -6.
TEST_F(RateUsWindow, CountsLaunchesFromAbsentAndFromNegative) {
  h.boot();
  EXPECT_EQ(h.settings().get_int("RateUs", -9), 1);
  h.restart();
  h.boot();
  EXPECT_EQ(h.settings().get_int("RateUs", -9), 2);
  h.settings().set_int("RateUs", -7);
  h.restart();
  h.boot();
  EXPECT_EQ(h.settings().get_int("RateUs", -9), 1);
}

TEST_F(RateUsWindow, DueFromTheFifthLaunchAndStaysDueUntilAnswered) {
  h.settings().set_int("isRate", 42);
  for (int launch = 1; launch <= 7; ++launch) {
    SCOPED_TRACE(launch);
    if (launch > 1) h.restart();
    h.start_at("Main");
    h.step(2);
    EXPECT_EQ(h.settings().get_int("RateUs", -9), launch);
    EXPECT_EQ(window().in_view(), launch >= 5);
    // "True" only says that the player has not rated yet. It is logged on each of the seven
    // launches, also on the first four, when the window is not due.
    EXPECT_TRUE(log::contains("True"));
  }
}

TEST_F(RateUsWindow, SlidesToTwelvePointNineWithTheExitLockedMeanwhile) {
  start_due();
  Vec3 rest = window().startPos;
  EXPECT_GT(rest.y, CB_RateUs::kShownY);
  ASSERT_TRUE(window().in_view());
  // Entry 1 of ml_buttonList is the exit button. It is locked during the slide and freed when the
  // slide ends.
  EXPECT_FALSE(window().ml_buttonList.at(1)->enabled());
  double t0 = h.now();
  wait_shown();
  // Ten units a second over the rest height.
  EXPECT_NEAR(h.now() - t0, (rest.y - CB_RateUs::kShownY) / CB_RateUs::kSlideSpeed, 0.05);
  EXPECT_EQ(window().transform().local_position, (Vec3{0, CB_RateUs::kShownY, rest.z}));
  EXPECT_TRUE(window().ml_buttonList.at(1)->enabled());
  // The shown window lies over the middle of the view, its lines drawn over its face.
  EXPECT_NEAR(window().transform().position().y, 0.3f, 1e-4);
  const SpriteRenderer& face = *window().object().get<SpriteRenderer>();
  for (const TextLabel* label : {window().mt_Label0, window().mt_Label1}) {
    EXPECT_EQ(label->sorting_layer, face.sorting_layer);
    EXPECT_EQ(label->order_in_layer, face.order_in_layer + 5);
  }
}

TEST_F(RateUsWindow, AWindowRestingAtTwelvePointNineEndsItsSlideAtOnce) {
  start_due(0);
  ASSERT_FALSE(window().in_view());
  window().transform().local_position.y = CB_RateUs::kShownY;
  // The button is locked by hand to show that a slide with no distance to cover still unlocks it.
  // Otherwise the window would stand there with no exit.
  window().ml_buttonList.at(1)->set_enabled(false);
  window().f_ShowRateWin();
  EXPECT_EQ(window().running_routines(), 0u);
  EXPECT_TRUE(window().ml_buttonList.at(1)->enabled());
}

// Three stars are enough to lead to the store and two are not. Until a star is chosen the rate
// button takes no touches.
TEST_F(RateUsWindow, StarsLightUpToTheTouchedOneAndAHighOneSendsToTheStore) {
  start_due();
  wait_shown();
  EXPECT_FALSE(window().buttonRate->get<BoxCollider>()->enabled());
  h.tap(star(3));
  EXPECT_TRUE(window().goRate);
  EXPECT_TRUE(log::contains("Go_RATE"));
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(star_alpha(n), n <= 3 ? 1.0f : 0.5f) << n;
  EXPECT_EQ(window().buttonRate->get<SpriteRenderer>()->color, (Color{1, 1, 1, 1}));
  EXPECT_TRUE(window().buttonRate->get<BoxCollider>()->enabled());
  // A high star leaves the launch counter alone, while a low one sets it back to 0.
  EXPECT_EQ(h.settings().get_int("RateUs", -9), 5);

  // Press and release are checked apart: the press stores the mark and opens the store, and the
  // release closes the window and gives the button its full size back.
  h.press(kRateButton);
  EXPECT_TRUE(log::contains("RATEEEE"));
  EXPECT_EQ(h.settings().get_int("RateButton", 0), 666);
  EXPECT_EQ(h.game().device().opened_urls().back(), "market://details?id=com.vorlinde.memory");
  EXPECT_FLOAT_EQ(window().buttonRate->transform.local_scale.x, 0.9f);
  h.release(kRateButton);
  EXPECT_TRUE(closed());
  EXPECT_FLOAT_EQ(window().buttonRate->transform.local_scale.x, 1);

  // Rated for good: asked again next launch, it says so and stays away.
  h.restart();
  // This launch raises the counter to 6, so the window would be due; only the mark 666 holds it
  // back.
  h.start_at("Main");
  h.step(2);
  EXPECT_TRUE(log::contains("False"));
  EXPECT_FALSE(window().in_view());
}

TEST_F(RateUsWindow, ALowStarResetsTheCounterAndTheRateButtonThenOnlyCloses) {
  start_due();
  wait_shown();
  h.tap(star(4));
  EXPECT_TRUE(window().goRate);
  // The later star replaces the earlier one, so the permission given by star 4 is taken back.
  h.tap(star(2));
  EXPECT_FALSE(window().goRate);
  EXPECT_TRUE(log::contains("NO RATE"));
  EXPECT_EQ(h.settings().get_int("RateUs", -9), 0);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(star_alpha(n), n <= 2 ? 1.0f : 0.5f) << n;

  h.tap(kRateButton);
  EXPECT_TRUE(log::contains("RATEEEE False"));
  // The log search matches whole messages, so "RATEEEE False" does not count as "RATEEEE".
  EXPECT_FALSE(log::contains("RATEEEE"));
  EXPECT_TRUE(closed());
  EXPECT_TRUE(h.game().device().opened_urls().empty());
  EXPECT_FALSE(h.settings().has_key("RateButton"));
}

TEST_F(RateUsWindow, ExitClosesTheWindowAndRestoresTheButton) {
  start_due();
  wait_shown();
  SceneObject& exit = window().ml_buttonList.at(1)->object();
  h.press(kExitButton);
  EXPECT_FLOAT_EQ(exit.transform.local_scale.x, 0.9f);
  EXPECT_TRUE(window().object().active_self());
  // The press already puts the window back at its rest position, but it stays active until the
  // release, which the button still needs to regain its size.
  EXPECT_EQ(window().transform().local_position, window().startPos);
  h.release(kExitButton);
  EXPECT_TRUE(closed());
  EXPECT_EQ(exit.transform.local_scale, (Vec3{1, 1, 1}));
  // Closed, it stays away for the rest of the launch.
  reopen_menu(h);
  h.step(5);
  EXPECT_FALSE(window().in_view());
}

TEST(RateUsMark, OnlySixSixSixMeansRated) {
  for (int mark : {665, 666, 1, 0}) {
    SCOPED_TRACE(mark);
    Harness h;
    h.settings().set_int("RateButton", mark);
    // The launch makes this 10, well past 5, so the window is due in each case and the mark alone
    // decides.
    h.settings().set_int("RateUs", 9);
    h.settings().set_int("isRate", 42);
    h.start_at("Main");
    h.step();
    EXPECT_TRUE(log::contains(mark == 666 ? "False" : "True"));
    EXPECT_EQ(window().in_view(), mark != 666);
  }
}

// Ukrainian and Belarusian get the Russian lines, and a language without lines of its own, such as
// Japanese, gets the English ones.
TEST(RateUsLanguage, SpeaksTheDeviceLanguageAndFallsBackToTheSecondRecord) {
  struct Case {
    const char* language;
    Enums::Local local;
  };
  for (Case c : {Case{"fr", Enums::Local::FRA}, Case{"de", Enums::Local::GER}, Case{"pl", Enums::Local::POL},
                 Case{"pt", Enums::Local::PORT}, Case{"ru", Enums::Local::RUS}, Case{"uk", Enums::Local::RUS},
                 Case{"be", Enums::Local::RUS}, Case{"es", Enums::Local::ISP}, Case{"it", Enums::Local::ITAL},
                 Case{"el", Enums::Local::GRES}, Case{"zh", Enums::Local::CHI}, Case{"cs", Enums::Local::CHE},
                 Case{"nl", Enums::Local::DAU}, Case{"en", Enums::Local::ENG}, Case{"ja", Enums::Local::ENG}}) {
    SCOPED_TRACE(c.language);
    Harness g({.language = c.language});
    g.start_at("Main");
    EXPECT_EQ(window().me_Locale(), c.local);
    const RateUsLines* lines = nullptr;
    for (const RateUsLines& l : rate_us_lines())
      if (l.local == c.local) lines = &l;
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(window().mt_Label0->text, lines->line0);
    EXPECT_EQ(window().mt_Label1->text, lines->line1);
  }
  Harness h;
  h.start_at("Main");
  // No record carries "none", so the lines come from index 1 of the table and there is no audio
  // clip.
  window().f_Init(Enums::Local::none);
  EXPECT_EQ(window().mt_Label0->text, rate_us_lines().at(1).line0);
  EXPECT_EQ(window().mt_Label1->text, rate_us_lines().at(1).line1);
  EXPECT_EQ(window().m_AudioClip, nullptr);
}

// Both due on one menu start: the pop-up shows and the window waits for the next start.
TEST_F(RateUsWindow, NeverTwoPromptsOnOneMenuStart) {
  h.settings().set_int("RateUs", 7);
  h.settings().set_int(kPopupKey, 2);
  h.start_at("Main");
  h.step(3);
  EXPECT_TRUE(rate_popup().in_view());
  EXPECT_FALSE(window().in_view());
  // Only the pop-up's own test said "True": the window was not asked.
  EXPECT_EQ(log::count("True"), 1u);

  ASSERT_TRUE(h.click("Rate Popup Close"));
  // The pop-up is no longer due on this second menu start, so the window is asked now. Its count
  // is still high enough, as reopening the menu is not a new launch.
  reopen_menu(h);
  h.step();
  EXPECT_FALSE(rate_popup().in_view());
  EXPECT_TRUE(window().in_view());
}

// Resting, the window keeps out of every view and touch, whatever a scene's camera shows.
TEST_F(RateUsWindow, RestsOutOfReachAndComesOverTheViewOnlyWhileInUse) {
  start_due(0);
  ASSERT_FALSE(window().in_view());
  ASSERT_TRUE(window().object().active_self());
  // Out of use, the window lies more than 100 units to the side in the world, though it is still
  // active. Height alone would not do for a camera that sees far up.
  EXPECT_GT(std::abs(window().transform().position().x), 100);
  // Into a game, which may fit a tall window with a view reaching far up: still aside.
  h.game().load_scene("Number");
  h.step(3);
  ASSERT_EQ(h.game().scene_name(), "Number");
  EXPECT_GT(std::abs(window().transform().position().x), 100);

  h.game().load_scene("Main");
  h.step(2);
  window().f_ShowRateWin();
  wait_shown();
  EXPECT_NEAR(window().transform().position().x, 0, 1e-4);
  h.tap(kExitButton);
  h.step();
  EXPECT_TRUE(closed());
  EXPECT_GT(std::abs(window().transform().position().x), 100);
}
