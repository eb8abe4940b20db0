// The menu's input controller, opening animation and leaderboard, through the real menu scene.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/button_type.h"
#include "shell/leaderboard.h"
#include "shell/scenes.h"
#include "shell/start_main.h"
#include "shell/wheel.h"
#include "tests/support/harness.h"

using namespace engine;

namespace {

// The menu is built; its first frame has not run yet.
class StartMainMenu : public ::testing::Test {
 protected:
  // start_at leaves the menu built but not started, so a test can still move items before the
  // opening begins.
  void SetUp() override {
    h.start_at("Main");
    ASSERT_EQ(h.scene(), 1);
    ctl = C_StartMain::Instance;
    ASSERT_NE(ctl, nullptr);
  }
  // Items are addressed by their place in ml_Menu, so reordering that list breaks these tests;
  // at() throws on a bad index.
  Transform& item(std::size_t i) const { return *ctl->ml_Menu.at(i); }
  SphereCollider& medallion() const { return *item(12).object().get<SphereCollider>(); }
  // Expects the named object to exist in the current scene.
  Vec2 at(const char* name) const { return h.find(name)->transform.position().xy(); }
  void finish_opening() {
    // The collider goes off on the first frame and on again at the end.
    h.step();
    // Without the frame before it, this wait could end at once on a collider that hasn't been
    // switched off yet.
    ASSERT_TRUE(h.step_until([&] { return medallion().enabled(); }, 5));
  }
  bool opened(std::string_view url) {
    for (auto& u : h.game().device().opened_urls())
      if (u == url) return true;
    return false;
  }

  Harness h;
  C_StartMain* ctl = nullptr;
};

TEST_F(StartMainMenu, OpeningAnimationRunsItsThreeStages) {
  // The stages are told apart by log lines: "holo" ends the first and "next" the second, while the
  // collider coming back on ends the third. The 2.5-frame tolerances absorb the frames on which
  // the changes are noticed.
  double t0 = h.now();
  h.step();
  EXPECT_EQ(h.times_played("effects 8"), 1);
  EXPECT_FALSE(medallion().enabled());

  ASSERT_TRUE(h.step_until([] { return log::contains("holo"); }, 3));
  double stage1 = h.now() - t0;
  EXPECT_NEAR(stage1, 1.0, 2.5 / 60);
  // Stage 1 has brought the fly-in pieces home.
  EXPECT_EQ(item(0).local_position, Vec3(0.65f, -4.5f, 0));
  EXPECT_EQ(item(1).local_position, Vec3(0, 0, 0));
  EXPECT_EQ(item(2).local_position, Vec3(-3, 5.55f, 0));
  EXPECT_EQ(item(3).local_position, Vec3(3, 5.55f, 0));
  // This sound belongs to the second stage, so it must not have played yet.
  EXPECT_EQ(h.times_played("effects 9"), 0);

  ASSERT_TRUE(h.step_until([] { return log::contains("next"); }, 3));
  // Item 5 stretches at 15 per second from (0, 1, 1) to (17.6, 1, 0).
  EXPECT_NEAR(h.now() - t0 - stage1, std::sqrt(17.6 * 17.6 + 1) / 15, 2.5 / 60);
  // The second stage ends exactly on its targets; the length above is sqrt(310.76) / 15, about
  // 1.18 s.
  EXPECT_EQ(item(5).local_scale, Vec3(17.6f, 1, 0));
  EXPECT_EQ(item(6).local_scale, Vec3(-17.6f, 1, 0));
  EXPECT_EQ(item(8).local_scale, Vec3(1, 1, 0));
  EXPECT_EQ(h.times_played("effects 9"), 1);
  EXPECT_EQ(h.times_played("name"), 0);
  EXPECT_FALSE(medallion().enabled());

  double stage3 = h.now();
  finish_opening();
  EXPECT_NEAR(h.now() - stage3, 1.0, 2.5 / 60);
  EXPECT_EQ(h.times_played("name"), 1);
  EXPECT_FLOAT_EQ(item(7).object().get<SpriteRenderer>()->color.a, 1);
  EXPECT_FLOAT_EQ(item(10).object().get<QuadRenderer>()->material_color.a, 1);
  EXPECT_FLOAT_EQ(item(11).object().get<SpriteRenderer>()->color.a, 1);
}

TEST_F(StartMainMenu, StretchedBarSkipsStageTwoAndFarPiecesStopShort) {
  // The bar already has its full width. Its z of 1 still differs from the final 0, yet the stretch
  // is skipped.
  item(5).local_scale = {17.6f, 1, 1};
  // Stage one runs for a second, not until arrival: from -10 the piece gets about 3 units, to -7,
  // instead of home to 0.
  item(1).local_position = {0, -10, 0};
  // Kept so that an unchanged scale shows the second stage didn't touch this item.
  Vec3 glow = item(8).local_scale;
  ASSERT_TRUE(h.step_until([] { return log::contains("holo"); }, 3));
  // "next" comes in the same frame as "holo".
  EXPECT_TRUE(log::contains("next"));
  EXPECT_EQ(item(8).local_scale, glow);
  EXPECT_NEAR(item(1).local_position.y, -7, 0.06);
}

TEST_F(StartMainMenu, MedallionOpensThePictureGameOnlyAfterTheOpening) {
  // Ten frames in, the opening is still running and the medallion's collider is off.
  h.step(10);
  h.tap(at("7"));
  h.step_seconds(0.5);
  EXPECT_EQ(h.scene(), 1) << "item 12 is not touchable during the opening";
  EXPECT_EQ(h.times_played("effects 10"), 0);

  finish_opening();
  h.tap(at("7"));
  EXPECT_EQ(h.times_played("effects 10"), 2) << "at the touch and as the load begins";
  double t0 = h.now();
  ASSERT_TRUE(h.step_until([&] { return h.scene() != 1; }, 2));
  // The object's name, "7", is the build index that gets loaded, after a delay of 0.3 s.
  EXPECT_EQ(h.scene(), 7);
  EXPECT_NEAR(h.now() - t0, 0.3, 2.5 / 60);
}

TEST_F(StartMainMenu, LevelObject42OpensTheOtherGameAndLoadsNothing) {
  finish_opening();
  h.tap(at("42"));
  // One sound, not the medallion's two, because no load follows the touch.
  EXPECT_EQ(h.times_played("effects 10"), 1);
  EXPECT_TRUE(log::contains("Deb"));
  EXPECT_TRUE(opened(C_StartMain::kOtherGame));
  h.step_seconds(1);
  EXPECT_EQ(h.scene(), 1);
}

TEST_F(StartMainMenu, LevelObjectWithoutANumberLogsAndLoadsNothing) {
  finish_opening();
  // The tag makes it a level object, but its name can't be turned into a build index.
  SceneObject& bad = create_object("seven");
  bad.tag = "Levels";
  bad.transform.local_position = {0, -2, -1};
  bad.add<SphereCollider>().radius = 0.3f;
  h.tap({0, -2});
  EXPECT_TRUE(log::contains("level object \"seven\" is not named with a build index"));
  h.step_seconds(1);
  EXPECT_EQ(h.scene(), 1);
}

TEST_F(StartMainMenu, ButtonActsOnReleaseWhereverThePointerGoesUp) {
  finish_opening();
  EXPECT_EQ(ctl->me_ButType, C_Enums::ButtonType::Play1);
  // The press just stores which button was hit; the release acts on it. That is why letting go far
  // from the button still opens the panel.
  h.press(at("Scores"));
  EXPECT_EQ(ctl->me_ButType, C_Enums::ButtonType::leaderbord);
  EXPECT_FALSE(ctl->isLeaderBoardPanelActive);
  h.release({-3.5f, -6});
  EXPECT_TRUE(ctl->isLeaderBoardPanelActive);
  EXPECT_EQ(ctl->me_ButType, C_Enums::ButtonType::none);

  // A release with no press since the last one does nothing.
  h.release({0, -6});
  EXPECT_TRUE(ctl->isLeaderBoardPanelActive);
}

TEST_F(StartMainMenu, ButtonPressAnimationTakesAboutNineteenFrames) {
  finish_opening();
  C_ButtonType& b = *h.find("Scores")->get<C_ButtonType>();
  h.press(at("Scores"));
  // The pointer is held throughout, so m_isDown clears when the animation ends, not on release.
  // The cap of 60 frames stops a stuck animation from looping on.
  int frames = 0;
  float lowest = 1;
  while (b.m_isDown && frames < 60) {
    h.step();
    ++frames;
    lowest = std::min(lowest, b.transform().local_scale.x);
  }
  EXPECT_GE(frames, 18);
  EXPECT_LE(frames, 20);
  EXPECT_NEAR(lowest, 0.91f, 0.006f);
  EXPECT_NEAR(b.transform().local_scale.x, 1, 0.011f);
}

TEST_F(StartMainMenu, LeaderboardShowsTheStoredFiguresAndFadesInBeforeTouches) {
  h.settings().set_int("score", 120);
  h.settings().set_int("time", 65);
  // The figures are stored before the menu is loaded again, so the new scene finds them when it
  // starts.
  h.settings().set_float(LeaderboardFigures::kPairTotalKey, 33);
  h.game().load_scene(scenes::kMenu);
  h.step(2);
  // The earlier controller went with its scene, so the pointer has to be fetched anew.
  ctl = C_StartMain::Instance;
  finish_opening();

  ctl->f_ButtonsClick(C_Enums::ButtonType::leaderbord);
  TextLabel& score = *h.find("Leader Score")->get<TextLabel>();
  EXPECT_EQ(score.text, "Total score   120");
  // 65 seconds are shown as minutes and seconds, 1:05.
  EXPECT_EQ(h.find("Leader Fifteen")->get<TextLabel>()->text, "Best fifteen time   1:05");
  EXPECT_EQ(h.find("Leader Pairs")->get<TextLabel>()->text, "Pair game points   33");
  // Thirty frames are half a second, the middle of the fade; after forty more it is complete and
  // the label takes touches.
  h.step(30);
  EXPECT_FALSE(score.object().get<BoxCollider>()->enabled()) << "not touchable while fading in";
  EXPECT_GT(score.color.a, 0);
  EXPECT_LT(score.color.a, 1);
  h.step(40);
  EXPECT_TRUE(score.object().get<BoxCollider>()->enabled());
  EXPECT_FLOAT_EQ(score.color.a, 1);
  EXPECT_TRUE(h.shows_text("Best fifteen time   1:05"));

  // Touching the shown panel folds it away; its labels stop taking touches at once.
  h.press(score.transform().position().xy());
  h.release(score.transform().position().xy());
  EXPECT_FALSE(ctl->isLeaderBoardPanelActive);
  EXPECT_FALSE(score.object().get<BoxCollider>()->enabled());
  // The collider goes off at once, but the text needs about another second to fade.
  h.step(70);
  EXPECT_LE(score.color.a, 0.01f);
}

TEST_F(StartMainMenu, AQuickDoubleTouchOnRecordsLeavesNoHiddenLabelTakingTouches) {
  finish_opening();
  C_Circle* wheel = C_Circle::Instance;
  ASSERT_NE(wheel, nullptr);
  // The gaps put the second touch at several points of the fade-in, from straight after the first
  // touch to nearly a second later. A tap takes two frames itself, so the presses are gap + 2
  // frames apart.
  for (int gap : {0, 3, 20, 55}) {
    SCOPED_TRACE("frames between the touches: " + std::to_string(gap));
    h.tap(at("Scores"));
    h.step(gap);
    h.tap(at("Scores"));
    // Long enough for a fade still in progress to finish, so a late step that shows the labels
    // again would be caught.
    h.step_seconds(2);
    EXPECT_FALSE(ctl->isLeaderBoardPanelActive);
    for (TextLabel* label : ctl->ml_AchivButton) {
      EXPECT_LE(label->color.a, 0) << label->object().name;
      EXPECT_FALSE(label->object().get<BoxCollider>()->enabled()) << label->object().name;
    }
    // A touch on a part of the wheel that lies under the panel's labels turns the wheel only.
    const int part = wheel->indexActive == 1 ? 4 : 1;
    ASSERT_TRUE(h.click("Zone " + std::to_string(part)));
    EXPECT_EQ(wheel->indexActive, part);
    EXPECT_FALSE(ctl->isLeaderBoardPanelActive);
    h.step_seconds(2);
    EXPECT_LE(ctl->ml_AchivButton.front()->color.a, 0);
  }
}

TEST_F(StartMainMenu, StoreKindsOpenTheirPages) {
  ctl->f_ButtonsClick(C_Enums::ButtonType::site);
  ctl->f_ButtonsClick(C_Enums::ButtonType::rate);
  ctl->f_ButtonsClick(C_Enums::ButtonType::Exit);
  EXPECT_TRUE(opened(C_StartMain::kStoreSearch));
  EXPECT_TRUE(opened(C_StartMain::kStoreRate));
  // Exit adds no page, so the count stays at two.
  EXPECT_EQ(h.game().device().opened_urls().size(), 2u);
  // On the desktop both open the store's web pages in the browser.
  for (const std::string& u : h.backend().opened_urls())
    EXPECT_EQ(u.rfind("https://play.google.com/store/", 0), 0u) << u;
}

TEST_F(StartMainMenu, BackKeyEndsTheApplicationDuringTheOpening) {
  // The back key has to work before the opening has finished, while the medallion is still off.
  h.step(5);
  h.back();
  EXPECT_TRUE(h.game().quitting());
}

TEST(StartMainAnalytics, MenuStartIsReportedEachTime) {
  Harness h;
  h.start_at("Main");
  h.step();
  // The second menu start: the scene is found under its lower-case name too.
  h.game().load_scene("main");
  h.step(2);
  auto* sink = dynamic_cast<FileAnalyticsSink*>(&h.game().analytics());
  ASSERT_NE(sink, nullptr);
  // Events may still be buffered, so they are written out before the file is read.
  sink->flush();
  std::ifstream in(sink->file());
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  int count = 0;
  for (auto p = text.find("\"Mein Menu\""); p != std::string::npos; p = text.find("\"Mein Menu\"", p + 1)) ++count;
  EXPECT_EQ(count, 2) << text;
}

}  // namespace
