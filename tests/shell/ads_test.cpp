/*
 * Checks when GoogleAdManager asks for an interstitial, how the stored switch silences it, and how
 * analytics events reach their file. Each test builds its own Harness and opens "Main", after
 * which GoogleAdManager::instance is set. Adverts and write errors are read back from log lines,
 * so the counts depend on each Harness starting with a fresh log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ads/ad_manager.h"
#include "ads/analytics_manager.h"
#include "shell/scenes.h"
#include "tests/support/harness.h"

using namespace engine;

TEST(GoogleAdManager, StepCounterShowsOnEveryCountStepthCall) {
  struct Case {
    int count_step;
    std::vector<int> expected_steps;  // currentStep after each call
    int shows;
  };
  // The advert shows on the call that brings the counter back to 0: with a count of 3 the steps
  // run 1, 2, 0, so calls three and six show. A count of 0 acts like 1, showing on each call with
  // the counter staying at 0.
  for (Case c : {Case{3, {1, 2, 0, 1, 2, 0}, 2}, Case{1, {0, 0, 0}, 3}, Case{0, {0, 0}, 2}}) {
    SCOPED_TRACE(c.count_step);
    Harness h;
    h.start_at("Main");
    GoogleAdManager* m = GoogleAdManager::instance;
    ASSERT_NE(m, nullptr);
    m->countStep = c.count_step;
    std::vector<int> seen;
    for (std::size_t i = 0; i < c.expected_steps.size(); ++i) {
      GoogleAdManager::ShowInterStitialByStep();
      seen.push_back(m->currentStep);
    }
    EXPECT_EQ(seen, c.expected_steps);
    EXPECT_EQ(static_cast<int>(log::count("SHOW INTER")), c.shows);
  }
}

TEST(GoogleAdManager, OnlyAStoredOneTurnsAdvertsOff) {
  for (auto [stored, counts] : std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {0, true}}) {
    SCOPED_TRACE(stored);
    Harness h;
    h.settings().set_int("AdmobDisabled", stored);
    h.start_at("Main");
    // With a count of 1 the single call below is due to show, so a missing log line can only come
    // from the stored setting and not from the counter.
    GoogleAdManager::instance->countStep = 1;
    GoogleAdManager::instance->currentStep = 0;
    GoogleAdManager::ShowInterStitialByStep();
    EXPECT_EQ(GoogleAdManager::IsAdvertsDisabled(), !counts);
    EXPECT_EQ(log::contains("SHOW INTER"), counts);
  }
}

TEST(GoogleAdManager, ASecondManagerRemovesItselfAndTheFirstKeepsItsCounter) {
  Harness h;
  h.start_at("Main");
  GoogleAdManager* first = GoogleAdManager::instance;
  // Ten is far enough off that one call leaves the counter at 1, which a manager started afresh or
  // a wrapped counter would not show.
  first->countStep = 10;
  GoogleAdManager::ShowInterStitialByStep();
  SceneObject& dup = create_object("Second manager");
  dup.add<GoogleAdManager>();
  h.step();
  EXPECT_EQ(log::count("You have duplicate Google Managers AD in your scene!"), 1u);
  EXPECT_EQ(h.find("Second manager"), nullptr);
  EXPECT_EQ(GoogleAdManager::instance, first);
  h.game().load_scene(scenes::kFifteen);
  h.step();
  EXPECT_EQ(GoogleAdManager::instance, first);
  EXPECT_EQ(first->currentStep, 1);
}

TEST(AnalyticsManager, EachEventIsOneJsonLineInTheDataFolder) {
  Harness h;
  h.start_at("Main");
  AnalyticsManager::CustomEvent("Game Circle");
  AnalyticsManager::CustomEvent("Game Pair", {{"level", "3"}});
  auto& sink = dynamic_cast<FileAnalyticsSink&>(h.game().analytics());
  // Events may still be waiting in the sink; the flush puts them in the file before it is read.
  sink.flush();
  std::ifstream in(sink.file());
  std::vector<nlohmann::json> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
  ASSERT_GE(lines.size(), 2u);
  // Counted from the end, because opening the menu may have written events of its own.
  auto& circle = lines[lines.size() - 2];
  EXPECT_EQ(circle["name"], "Game Circle");
  EXPECT_TRUE(circle["data"].empty());
  EXPECT_TRUE(circle.contains("time"));
  EXPECT_EQ(lines.back()["data"]["level"], "3");
  EXPECT_TRUE(log::contains_prefix("analytics {"));
}

TEST(AnalyticsManager, ASinkThatCannotWriteLogsOneErrorAndTheGameGoesOn) {
  Harness h;
  h.start_at("Main");
  // A plain file takes the name the sink needs for its folder, so the events file beneath it
  // cannot be opened.
  auto blocked = h.data_dir() / "blocked";
  { std::ofstream f(blocked); }
  h.game().set_analytics(std::make_unique<FileAnalyticsSink>(blocked / "events.jsonl"));
  auto& sink = dynamic_cast<FileAnalyticsSink&>(h.game().analytics());
  AnalyticsManager::CustomEvent("Mein Menu");
  // Lets the first write fail before more events arrive; the two after it must add no second error
  // line.
  sink.flush();
  AnalyticsManager::CustomEvent("Mein Menu");
  AnalyticsManager::CustomEvent("Mein Menu");
  EXPECT_EQ(log::count_prefix("analytics: cannot write "), 1u);
  h.step(3);
  EXPECT_FALSE(h.game().quitting());
}
