#include <gtest/gtest.h>

#include "rating/menu_init.h"
#include "rating/rating_texts.h"
#include "shell/start_main.h"
#include "shell/wheel.h"
#include "tests/rating/rating_fixture.h"

using namespace engine;
using namespace rating_test;

namespace {
const std::string kNotFound = "Key not found,value set zero";
}

TEST(PopupManager, ShowsOnTheThirdMenuStartWithADelayOfTwoFromNoStoredKeys) {
  Harness h;
  h.start_at("Main");
  h.step();
  ASSERT_EQ(rate_popup().data.ShowDelayCount, 2);
  // First start: the absent counter is created, the pop-up is not due; the rate-us window
  // (not due either) is asked instead and says the player has not rated.
  EXPECT_EQ(lines_among({kNotFound, "True", "False"}), (std::vector<std::string>{kNotFound, "False", "True"}));
  EXPECT_EQ(h.settings().get_int(kPopupKey, -9), 1);
  EXPECT_FALSE(h.settings().has_key("isRate"));

  reopen_menu(h);
  EXPECT_EQ(lines_among({kNotFound, "True", "False"}), (std::vector<std::string>{"False", "True"}));
  EXPECT_EQ(h.settings().get_int(kPopupKey, -9), 2);
  h.step(20);
  EXPECT_FALSE(rate_popup().in_view());

  reopen_menu(h);
  // Due: "isRate" is asked only now, created as 0; the rate-us window is not asked.
  EXPECT_EQ(lines_among({kNotFound, "True", "False"}), (std::vector<std::string>{"True", kNotFound}));
  EXPECT_EQ(h.settings().get_int(kPopupKey, -9), 0);
  EXPECT_EQ(h.settings().get_int("isRate", -9), 0);
  EXPECT_TRUE(rate_popup().in_view());
  EXPECT_EQ(rate_popup().RateText->text, "Enjoying the game?\nPlease rate us in the store!");

  // And again three starts later.
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE(start);
    reopen_menu(h);
    EXPECT_EQ(rate_popup().in_view(), start == 3);
  }
}

TEST(PopupManager, TheManagerIsReadyBeforeTheMenuAsks) {
  Harness h;
  h.start_at("Main");
  h.step();
  std::vector<std::string> seen;
  for (const log::Line& l : log::recent()) {
    std::string m(l.message());
    if (m == "False" || m == "True" || m.find("  ") != std::string::npos) seen.push_back(m);
  }
  ASSERT_GE(seen.size(), 2u);
  // Preparation's line: topY, the pop-up's height, their sum and the height / 1.2.
  EXPECT_EQ(seen[0], "640  400  1040  333.333");
  EXPECT_EQ(seen[1], "False");
  EXPECT_FLOAT_EQ(PopupManager::Instance->topY, 640);
}

TEST(PopupManager, SlidesInFromAboveFiftyUnitsAFrameAndANewSlideReplacesTheRunningOne) {
  Harness h;
  h.settings().set_int(kPopupKey, 2);
  h.start_at("Main");
  h.step();
  Popup& p = rate_popup();
  RectTransform& rt = *p.data.popupTransform;
  // Hidden above the canvas: its height plus the whole canvas height over its top anchor.
  EXPECT_EQ(p.data.StartPos, (Vec3{0, 400 + 2 * 640.0f, 0}));
  // The slide started on the menu start and made its first step at once.
  EXPECT_FLOAT_EQ(rt.anchored_position.y, p.data.StartPos.y - 50);
  h.step();
  EXPECT_FLOAT_EQ(rt.anchored_position.y, p.data.StartPos.y - 100);
  ASSERT_TRUE(h.step_until([&] { return rt.anchored_position.y == p.data.DestinationPos.y; }, 2));
  h.step(3);
  EXPECT_EQ(rt.anchored_position.y, p.data.DestinationPos.y);

  // Closing half way back in: the hide takes over and the pop-up ends where it started.
  p.HidePopup();
  h.step(5);
  p.ShowPopup();
  h.step(2);
  p.HidePopup();
  ASSERT_TRUE(h.step_until([&] { return rt.anchored_position.y == p.data.StartPos.y; }, 2));
  h.step(5);
  EXPECT_EQ(rt.anchored_position.y, p.data.StartPos.y);
  EXPECT_EQ(p.running_routines(), 0u);
}

TEST(PopupManager, SpeaksThePlayersLanguageAndPortugueseGetsEnglish) {
  struct Case {
    const char* language;
    Lang lang;
  };
  for (Case c : {Case{"ru", Lang::Rus}, Case{"en", Lang::En}, Case{"es", Lang::Spa}, Case{"it", Lang::Ital},
                 Case{"de", Lang::Ger}, Case{"zh", Lang::Chi}, Case{"pt", Lang::En}, Case{"ja", Lang::En}}) {
    SCOPED_TRACE(c.language);
    Harness h({.language = c.language});
    h.start_at("Main");
    h.step();
    EXPECT_EQ(PopupManager::Instance->GetSystemLanguage(), c.lang);
    std::string expected;
    for (const LangInfo& q : rate_popup_questions())
      if (q.lang == c.lang) expected = q.text;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(rate_popup().RateText->text, expected);
  }
}

TEST(PopupManager, WithoutATextForTheLanguageTheDefaultQuestionShows) {
  Harness h({.language = "de"});
  h.start_at("Main");
  h.step();
  Popup& p = rate_popup();
  std::erase_if(p.data.Ratetexts, [](const LangInfo& i) { return i.lang == Lang::Ger; });
  p.Init(PopupManager::Instance->topY, Lang::Ger);
  EXPECT_EQ(p.RateText->text, "Do you like game? \n Please rate us!!!");
}

TEST(PopupManager, RateStoresTheMarkBeforeTheStoreOpensAndHidesThePopup) {
  Harness h;
  h.settings().set_int(kPopupKey, 2);
  h.start_at("Main");
  h.step();
  ASSERT_TRUE(h.step_until(
      [] { return rate_popup().data.popupTransform->anchored_position.y == rate_popup().data.DestinationPos.y; }, 2));
  int mark_when_opened = -1;
  h.backend().set_on_open_url([&](const std::string&) { mark_when_opened = h.settings().get_int("isRate", -1); });
  ASSERT_TRUE(h.click("Rate Popup Rate"));
  EXPECT_EQ(mark_when_opened, 42);
  EXPECT_EQ(h.game().device().opened_urls().back(), "market://details?id=com.vorlinde.memory");
  // The desktop opens the store's web page instead of the store app.
  EXPECT_EQ(h.backend().opened_urls().back(), "https://play.google.com/store/apps/details?id=com.vorlinde.memory");
  ASSERT_TRUE(h.step_until(
      [] { return rate_popup().data.popupTransform->anchored_position.y == rate_popup().data.StartPos.y; }, 2));
}

// "isRate" 42, from the pop-up or from the menu's own rate link, ends the pop-up for good.
TEST(PopupManager, OnceRatedItNeverShowsAgain) {
  for (const char* path : {"popup", "menu link"}) {
    SCOPED_TRACE(path);
    Harness h;
    h.settings().set_int(kPopupKey, 2);
    h.start_at("Main");
    h.step();
    ASSERT_TRUE(rate_popup().in_view());
    if (std::string(path) == "popup") {
      ASSERT_TRUE(h.step_until(
          [] { return rate_popup().data.popupTransform->anchored_position.y == rate_popup().data.DestinationPos.y; },
          2));
      ASSERT_TRUE(h.click("Rate Popup Rate"));
    } else {
      ASSERT_TRUE(h.click("Rate Popup Close"));
      ASSERT_TRUE(h.step_until([] { return !rate_popup().in_view(); }, 2));
      h.step_seconds(0.5);
      ASSERT_TRUE(h.click("Rate"));
    }
    ASSERT_EQ(h.settings().get_int("isRate", 0), 42);
    for (int start = 1; start <= 7; ++start) {
      SCOPED_TRACE(start);
      h.restart();
      h.start_at("Main");
      h.step();
      h.step(3);
      EXPECT_FALSE(rate_popup().in_view());
      // The counter still grows, without bound.
      EXPECT_EQ(h.settings().get_int(kPopupKey, -9), start);
    }
  }
}

// While a prompt is up the menu under it takes no touches; once it has gone the wheel turns again.
TEST(PopupManager, TheMenuUnderAPromptIsLockedAndFreeOnceItHasGone) {
  Harness h;
  h.settings().set_int(kPopupKey, 2);
  h.start_at("Main");
  h.step();
  ASSERT_TRUE(
      h.step_until([] { return C_StartMain::Instance->ml_Menu[12]->object().get<SphereCollider>()->enabled(); }, 5));
  ASSERT_TRUE(rate_popup().in_view());
  ASSERT_TRUE(h.click("Zone 1"));
  EXPECT_EQ(C_Circle::Instance->indexActive, 0);
  // The other game's button lies in the world, under the pop-up's canvas.
  h.tap({3, 5.55f});
  EXPECT_TRUE(h.game().device().opened_urls().empty());

  ASSERT_TRUE(h.click("Rate Popup Close"));
  ASSERT_TRUE(h.step_until([] { return !rate_popup().in_view(); }, 2));
  h.step();
  ASSERT_TRUE(h.click("Zone 1"));
  EXPECT_EQ(C_Circle::Instance->indexActive, 1);
  h.tap({3, 5.55f});
  EXPECT_EQ(h.game().device().opened_urls().size(), 1u);
}
