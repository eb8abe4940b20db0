// The menu's wheel and game choice, through the real menu scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "shell/main_menu.h"
#include "shell/sound.h"
#include "shell/wheel.h"
#include "tests/support/harness.h"

using namespace engine;

namespace {

// Opens the menu and keeps pointers to its wheel and its main object. Both are taken from the
// running scene, so use them only while that menu is open; a test that returns to the menu reads
// the instances again.
class MenuWheel : public ::testing::Test {
 protected:
  void SetUp() override {
    h.start_at("Main");
    h.step();  // the menu's first frame
    ASSERT_EQ(h.scene(), 1);
    circle = C_Circle::Instance;
    menu = MainMenu_new::Instance;
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(menu, nullptr);
    // Drops what the opening played, so times_played counts only the sounds a test causes.
    h.backend().clear_played();
  }
  float holo(int part) const { return circle->wheelParts.at(static_cast<std::size_t>(part)).holoBack->color.a; }
  float name_length(int clip) const { return C_Sound::Instance->ml_Name.at(static_cast<std::size_t>(clip))->length; }
  bool turn_ended() const { return !circle->isRotate; }

  Harness h;
  C_Circle* circle = nullptr;
  MainMenu_new* menu = nullptr;
};

TEST_F(MenuWheel, OpensWithPairsLitAndZonesBlinkingTogether) {
  EXPECT_EQ(circle->indexActive, 0);
  EXPECT_FLOAT_EQ(circle->curentAngle, 0);
  EXPECT_EQ(holo(0), 1);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(holo(i), 0) << "part " << i;
  EXPECT_EQ(circle->wheelParts[0].itemName->color, circle->activeColor);
  EXPECT_EQ(circle->wheelParts[3].itemName->color, circle->disactiveColor);
  EXPECT_TRUE(h.shows_text("Total score: 0"));
  EXPECT_TRUE(h.shows_text("Pairs"));

  // Down for about a second, then up again, all in step.
  float lowest = 1;
  // Ninety frames are a second and a half: the zones reach 0 after about one second and have half
  // a second to climb back above 0.4.
  for (int f = 0; f < 90; ++f) {
    h.step();
    float a = circle->wheelParts[0].touchZone->color.a;
    lowest = std::min(lowest, a);
    for (int i = 1; i < 5; ++i) ASSERT_FLOAT_EQ(circle->wheelParts[static_cast<std::size_t>(i)].touchZone->color.a, a);
  }
  EXPECT_LE(lowest, 0.0f);
  EXPECT_GT(circle->wheelParts[0].touchZone->color.a, 0.4f);
}

TEST(MenuWheelScore, ShowsTheStoredTotal) {
  Harness h;
  h.settings().set_int("score", 1234);
  h.start_at("Main");
  h.step(2);
  EXPECT_TRUE(h.shows_text("Total score: 1234"));
}

TEST_F(MenuWheel, TurnToThePresentAngleArrivesAtOnce) {
  // No turn is needed, yet everything that belongs to an arrival still happens: the name clip
  // plays, the label is lit and the log line is written.
  circle->f_RotateCircle(0);
  EXPECT_FALSE(circle->isRotate);
  EXPECT_EQ(h.times_played("names 0"), 1);
  EXPECT_EQ(holo(0), 1);
  EXPECT_TRUE(log::contains("True"));
}

TEST_F(MenuWheel, ZoneTurnsStraightAt200DegreesPerSecond) {
  ASSERT_TRUE(h.click("Zone 3"));  // front angle 144
  ASSERT_TRUE(h.step_until([&] { return turn_ended(); }, 3));
  EXPECT_FLOAT_EQ(circle->curentAngle, 144);
  h.backend().clear_played();

  // From 144 to -144 the wheel goes the long way round, through 0.
  double t0 = h.now();
  // The turn does not take the shorter way across 180, which would be 72 degrees. It runs down
  // through 0 for 288 degrees, and 288 / 200 gives 1.44 seconds.
  ASSERT_TRUE(h.click("Zone 2"));
  float last = circle->curentAngle;
  bool passed_zero = false;
  while (circle->isRotate) {
    h.step();
    ASSERT_LE(circle->curentAngle, last);
    // At 60 frames a second a step is at most 200 / 60, about 3.33 degrees; the small extra allows
    // for float rounding.
    ASSERT_LE(last - circle->curentAngle, 200.0f / 60.0f + 1e-3f);
    // The window is 4 degrees wide and a step at most 3.33, so a wheel passing 0 cannot jump over
    // it.
    if (std::fabs(circle->curentAngle) < 2) passed_zero = true;
    last = circle->curentAngle;
  }
  EXPECT_TRUE(passed_zero);
  EXPECT_FLOAT_EQ(circle->curentAngle, -144);
  EXPECT_FLOAT_EQ(circle->m_Circle->rotation, -144);
  EXPECT_NEAR(h.now() - t0, 288.0 / 200.0, 0.06);
  EXPECT_EQ(h.times_played("names 2"), 1);
  EXPECT_EQ(holo(2), 1);
  EXPECT_TRUE(h.shows_text("Circle"));
}

TEST_F(MenuWheel, SetIndexDuringATurnWinsAndTheSecondTurnIsIgnored) {
  ASSERT_TRUE(h.click("Zone 1"));  // to -72
  EXPECT_EQ(holo(0), 0) << "the old label goes dark at once";
  h.step(5);
  ASSERT_TRUE(circle->isRotate);
  // A click on a zone does two things: it sets the index, which works during a turn, and asks for
  // a turn, which does not. The wheel therefore stops at -72, the angle of part 1, while part 3 is
  // lit and named, because the arrival reads the index as it is then.
  ASSERT_TRUE(h.click("Zone 3"));  // index 3, its turn to 144 is ignored
  EXPECT_EQ(circle->indexActive, 3);
  EXPECT_FLOAT_EQ(circle->endAngle(), -72);
  ASSERT_TRUE(h.step_until([&] { return turn_ended(); }, 3));
  EXPECT_FLOAT_EQ(circle->curentAngle, -72);
  EXPECT_EQ(h.times_played("names 3"), 1);
  EXPECT_EQ(h.times_played("names 1"), 0);
  EXPECT_EQ(holo(3), 1);
  EXPECT_EQ(holo(1), 0);
}

TEST_F(MenuWheel, StartDuringATurnStartsThePresentIndex) {
  ASSERT_TRUE(h.click("Zone 4"));
  h.step(3);
  ASSERT_TRUE(circle->isRotate);
  // Start goes by the index, which the click on the zone has already set to 4, and not by the
  // angle the wheel has reached.
  ASSERT_TRUE(h.click("Start"));
  EXPECT_EQ(menu->levelactivename, "15");
  ASSERT_TRUE(h.step_until([&] { return h.scene() != 1; }, 5));
  EXPECT_EQ(h.game().scene_name(), "15");
}

TEST_F(MenuWheel, ChoosingAGameWaitsForItsNameClip) {
  float len = name_length(0);
  // The clip must be clearly longer than the three frames of tolerance below, or a load that did
  // not wait would pass too.
  ASSERT_GT(len, 0.2f);
  int steps_before = GoogleAdManager::instance->currentStep;
  double t0 = h.now();
  ASSERT_TRUE(h.click("Start"));
  EXPECT_EQ(h.times_played("names 0"), 1);
  // Choosing a game also counts as an advert step, and the counter wraps to 0 when it reaches
  // countStep.
  EXPECT_EQ(GoogleAdManager::instance->currentStep, (steps_before + 1) % GoogleAdManager::instance->countStep);
  EXPECT_TRUE(menu->isloadLevel);
  ASSERT_TRUE(h.step_until([&] { return h.scene() != 1; }, len + 1));
  EXPECT_EQ(h.game().scene_name(), "Para");
  EXPECT_NEAR(h.now() - t0, len, 3.0 / 60.0);
}

TEST_F(MenuWheel, ANameClipOfLengthZeroLoadsAtTheNextStep) {
  auto silent = std::make_shared<AudioClip>();
  silent->label = "silent";
  // Replaces the clip of part 4 before the choice is made, since its length sets the wait before
  // the load.
  C_Sound::Instance->ml_Name.at(4) = silent;
  menu->LoadLevel(4);
  EXPECT_EQ(h.scene(), 1);
  // Asked for at the next step, it comes in at the start of the one after.
  h.step(2);
  EXPECT_EQ(h.game().scene_name(), "15");
}

TEST_F(MenuWheel, AnIndexOffTheWheelCountsAStepAndLoadsNothing) {
  GoogleAdManager::instance->currentStep = 0;
  // 5 and -1 lie just outside the valid parts 0 to 4. The advert step is counted even for them,
  // and the 2 expected below needs a countStep above 2, or the counter would have wrapped.
  menu->LoadLevel(5);
  menu->LoadLevel(-1);
  EXPECT_EQ(GoogleAdManager::instance->currentStep, 2);
  EXPECT_FALSE(menu->isloadLevel);
  // Gives a load that was merely delayed the time to show itself.
  h.step_seconds(1);
  EXPECT_EQ(h.scene(), 1);
}

TEST_F(MenuWheel, RateStoresTheMarkEvenWhenNoStoreOpens) {
  // The backend still records the address it was asked to open, so both the request and the stored
  // mark can be checked after the failure.
  h.backend().set_open_url_fails(true);
  ASSERT_TRUE(h.click("Rate"));
  EXPECT_EQ(h.settings().get_int("isRate", 0), 42);
  const auto& urls = h.game().device().opened_urls();
  ASSERT_FALSE(urls.empty());
  EXPECT_EQ(urls.back(), "market://details?id=com.vorlinde.memory");
  // The desktop's browser gets the store's web page.
  EXPECT_EQ(h.backend().opened_urls().back(), "https://play.google.com/store/apps/details?id=com.vorlinde.memory");
  EXPECT_EQ(h.scene(), 1);
}

TEST_F(MenuWheel, OtherGamesOpensTheMakersPage) {
  ASSERT_TRUE(h.click("Other Games"));
  const auto& urls = h.backend().opened_urls();
  ASSERT_FALSE(urls.empty());
  EXPECT_EQ(urls.back(), menu->otherGamesUrl);
  EXPECT_EQ(urls.back().rfind("https://", 0), 0u);
  // Unlike Rate, this button must leave the rating mark unset.
  EXPECT_FALSE(h.settings().has_key("isRate"));
}

// Each part of the wheel, turned to the front and started, loads its own game.
TEST(MenuWheelGames, EachPartStartsItsGame) {
  // The order is that of the wheel's parts: entry i is the scene part i must load, and "names i"
  // is its clip.
  const std::vector<std::string> scenes = {"Para", "memories", "circle", "Number", "15"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(scenes[static_cast<std::size_t>(i)]);
    Harness h;
    h.start_at("Main");
    h.step();
    ASSERT_TRUE(h.click("Zone " + std::to_string(i)));
    ASSERT_TRUE(h.step_until([] { return !C_Circle::Instance->isRotate; }, 3));
    EXPECT_EQ(h.times_played("names " + std::to_string(i)), 1);
    ASSERT_TRUE(h.click("Start"));
    // The clip has now played twice, once when the part arrived at the front and once for Start.
    EXPECT_EQ(h.times_played("names " + std::to_string(i)), 2);
    ASSERT_TRUE(h.step_until([&] { return h.scene() != 1; }, 5));
    EXPECT_EQ(h.game().scene_name(), scenes[static_cast<std::size_t>(i)]);
    // Back in the menu the wheel starts over.
    h.game().load_scene("main");
    // The load takes effect at the end of the first frame and the new menu starts in the second,
    // so C_Circle::Instance is read again only after both.
    h.step(2);
    ASSERT_EQ(h.scene(), 1);
    EXPECT_EQ(C_Circle::Instance->indexActive, 0);
    EXPECT_FLOAT_EQ(C_Circle::Instance->curentAngle, 0);
  }
}

}  // namespace
