// A pair round through the real scene: the first frame, sizes and speeds, the countdown, the
// time bar, the win and the loss, the stored total and the ways back.
#include <gtest/gtest.h>

#include "tests/pair/pair_fixture.h"

// The fixture's constructor has already opened the scene and run one frame, so the checks before
// the 0.3 s wait see that frame alone. The line "1<>1" holds speed 1 and size factor 1, the values
// for an untouched panel.
TEST(C_GameControl1, FirstFrameSendsGamePairSaysItsPhraseAndShowsTheTotalAndReward) {
  PairScene s;
  EXPECT_EQ(s.analytics->events, std::vector<std::string>{"Game Pair"});
  EXPECT_EQ(s.h.times_played("phrases 5"), 1);
  EXPECT_EQ(log_lines("1<>1"), 1);
  s.h.step_seconds(0.3);
  EXPECT_EQ(s.panel_scale(s.control().m_SpeemPanel), 1) << "the size and speed panel unfolds";
  EXPECT_EQ(s.panel_scale(s.control().m_GameUI), 0);
  EXPECT_TRUE(s.h.shows_text("You Points : 0"));
  EXPECT_EQ(s.ui().m_reward->text, "1");
  EXPECT_EQ(s.ui().m_SliderText->text, "3x2");
  EXPECT_EQ(s.items(), 0u);
  EXPECT_TRUE(s.board().f_isAllGIReady()) << "an empty board has no item that is not ready";
}

// The values go straight to f_SetTypeOfGame because a touch on the track reaches only 0 to 4.
// Starting from 4x3 makes a refused value visible: 5 and -1 keep 4x3 and its factor 3, where
// falling back to the first entry would give 3x2.
TEST(C_ButtonControll, TheSizeSliderFollowsItsTable) {
  struct Case {
    float value;
    int x, y;
    const char* label;
    float factor;
  };
  // From 4x3 (value 2) each value below is applied on its own.
  const Case cases[] = {{0.9f, 3, 2, "3x2", 1}, {4.7f, 5, 4, "5x4", 6}, {5, 4, 3, "4x3", 3},
                        {-1, 4, 3, "4x3", 3},   {3, 4, 4, "4x4", 5},    {1, 4, 2, "4x2", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PairScene s;
    s.choose_size(2);
    ASSERT_EQ(s.ui().m_SliderText->text, "4x3");
    std::string reward_line = "1<>" + pair::float_text(c.factor);
    // Setting up 4x3 has already written log lines, and for 5 and -1 the expected "1<>3" is the
    // same as one of those. The counts taken here leave only what the call below adds.
    int rewards_before = log_lines(reward_line);
    int values_before = log_lines(pair::float_text(c.value));
    s.buttons().f_SetTypeOfGame(c.value);
    EXPECT_EQ(s.buttons().x, c.x);
    EXPECT_EQ(s.buttons().y, c.y);
    EXPECT_EQ(s.ui().m_SliderText->text, c.label);
    EXPECT_EQ(s.control().m_rewardGameType, c.factor);
    EXPECT_EQ(log_lines(reward_line) - rewards_before, 1) << "the reward is computed again";
    EXPECT_EQ(log_lines(pair::float_text(c.value)) - values_before, 1) << "the value is logged";
  }
}

// The reward is the speed times the square of the size factor: size 4 has factor 6, so speed 1
// gives 36, and size 1 with factor 2 at speed 2 gives 2 * 4 = 8.
TEST(C_UI, TheRewardShownFollowsSizeAndSpeed) {
  struct Case {
    int size;
    const char* speed;
    const char* reward;
  };
  const Case cases[] = {{0, "1", "1"},     {4, "1", "36"}, {3, "1", "25"},
                        {0, "1.5", "1.5"}, {1, "2", "8"},  {4, "1.5", "54.00001"}};  // single precision, as computed
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.speed) + " on size " + std::to_string(c.size));
    PairScene s;
    s.h.step_seconds(0.3);
    s.choose_size(c.size);
    s.choose_speed(c.speed);
    EXPECT_EQ(s.ui().m_reward->text, c.reward);
    EXPECT_TRUE(s.h.shows_text(c.reward));
    // Size 0 is where the slider already stands, so touching it there makes no click. The speed
    // button clicks even when its speed is already the chosen one, which gives 1 for size 0 and 2
    // for the other sizes.
    EXPECT_EQ(s.h.times_played("effects 12"), (c.size != 0 ? 1 : 0) + 1) << "each control clicks";
  }
}

TEST(C_UI, CountsDownFromFiveToOneAndNeverShowsZero) {
  PairScene s;
  s.start();
  double pressed = s.h.now();
  std::vector<std::pair<std::string, double>> shown;
  // Nine seconds cover the whole countdown, two until "5" and five digits of a second each, with
  // two to spare. Each text is kept only when it changes, together with its first moment.
  while (s.h.now() - pressed < 9) {
    s.h.step();
    const std::string& t = s.ui().m_FCText->text;
    if (shown.empty() || shown.back().first != t) shown.emplace_back(t, s.h.now() - pressed);
  }
  std::vector<std::string> texts;
  for (auto& [t, at] : shown) texts.push_back(t);
  EXPECT_EQ(texts, (std::vector<std::string>{"", "5", "4", "3", "2", "1", ""}));
  // This has to stop the test on a wrong count, as the lines below index up to shown[6].
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_NEAR(shown[1].second, 2.0, 0.05) << "\"5\" shows two seconds after the start button";
  for (int i = 2; i < 7; ++i) EXPECT_NEAR(shown[i].second - shown[i - 1].second, 1.0, 0.05);
  EXPECT_TRUE(s.ui().m_isTTLStart);
}

// The bar loses 0.005 of its length a second for each unit of speed. Speed 1 lasts 1 / 0.005 = 200
// s and stands at 0.95 after ten seconds; speed 2 lasts 100 s and stands at 0.9; speed 0 leaves it
// full.
TEST(C_UI, TheTimeBarDrainsWithTheSpeed) {
  struct Case {
    float speed;
    double lasts;  // seconds of play until the bar is empty; 0: never
  };
  const Case cases[] = {{1, 200}, {2, 100}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    PairScene s;
    s.buttons().f_SetSpeed(c.speed);
    s.start();
    ASSERT_TRUE(s.h.step_until([&] { return s.ui().m_isTTLStart; }, 10));
    s.h.step_seconds(10);
    EXPECT_NEAR(s.bar(), 1 - 0.005 * c.speed * 10, 0.002);
    // The long wait in coarse frames: the bar drains by the frame's delta whatever its size.
    s.h.game().time().set_fixed_step(0.1f);
    double until = c.lasts > 0 ? c.lasts : 300;
    // Ten seconds are already played, so this stops one second before the end, at 199 s for speed
    // 1. The two seconds after the check then cross the end at 200 s. Speed 0 is watched for 300 s
    // instead.
    s.h.step_seconds(until - 10 - 1);
    EXPECT_EQ(log_lines("lose"), 0);
    s.h.step_seconds(2);
    EXPECT_EQ(log_lines("lose"), c.lasts > 0 ? 1 : 0);
    EXPECT_EQ(s.h.times_played("phrases 7"), c.lasts > 0 ? 1 : 0);
  }
}

TEST(C_UI, ALostRoundDeletesTheBoardShowsTheLoseTextAndBringsThePanelBack) {
  PairScene s;
  s.begin();
  int steps = s.ad_steps();
  // One pair is found before the loss, so the total of 0 checked at the end also shows that found
  // pairs alone earn nothing.
  s.find({s.pairs().at(0)});
  // Speed 100 drains half the bar each second, so the round is lost within about two seconds
  // instead of 200.
  s.buttons().f_SetSpeed(100);
  ASSERT_TRUE(s.h.step_until([&] { return log_lines("lose") == 1; }, 5));
  double lost = s.h.now();
  EXPECT_EQ(s.items(), 0u) << "the board goes at once";
  EXPECT_EQ(s.h.times_played("phrases 7"), 1);
  s.h.step_seconds(0.3);
  EXPECT_EQ(s.text_width(s.ui().m_Lose), 1);
  EXPECT_TRUE(s.h.shows_text("Time is up!"));
  EXPECT_EQ(s.text_width(s.ui().m_Win), 0);
  ASSERT_TRUE(s.h.step_until([&] { return s.text_width(s.ui().m_Lose) == 0; }, 5));
  EXPECT_NEAR(s.h.now() - lost, 3.5, 0.1);
  s.h.step_seconds(0.3);
  EXPECT_EQ(s.panel_scale(s.control().m_SpeemPanel), 1);
  EXPECT_EQ(s.panel_scale(s.control().m_GameUI), 0);
  EXPECT_EQ(s.bar(), 1) << "the bar is full for the next round";
  EXPECT_EQ(s.ad_steps(), steps + 1);
  EXPECT_EQ(s.control().allPoints, 0) << "a loss adds nothing";
  EXPECT_TRUE(s.h.shows_text("You Points : 0"));
}

// A win pays out twice: allPoints grows by the reward, the squared size factor at speed 1, while
// the "SCORE" line carries the number of items. The 4x4 board gives 25 points and a score of 16.
TEST(C_GameControl1, FindingTheBoardAwardsItsItemsAndWinsOneSecondLater) {
  const int counts[] = {6, 8, 12, 16, 20};
  const char* rewards[] = {"1", "4", "9", "25", "36"};
  for (int size = 0; size < 5; ++size) {
    SCOPED_TRACE(size);
    PairScene s;
    s.begin(size);
    ASSERT_EQ(s.items(), static_cast<std::size_t>(counts[size]));
    int steps = s.ad_steps();
    auto ps = s.pairs();
    // The last pair is kept out of find(), which would let 0.6 s pass after it. Touching it by
    // hand lets "VICTORY" be checked at once and the second until the win be timed from there.
    auto last = ps.back();
    ps.pop_back();
    s.find(ps);
    EXPECT_EQ(log_lines("VICTORY"), 0);
    s.touch(last.first);
    s.touch(last.second);
    double found = s.h.now();
    EXPECT_EQ(log_lines("VICTORY"), 1);
    EXPECT_EQ(log_lines("ghgh" + std::to_string(counts[size])), 1);
    EXPECT_EQ(s.control().m_ParaCount, 0);
    ASSERT_TRUE(s.h.step_until([&] { return s.h.times_played("phrases 6") == 1; }, 2));
    EXPECT_NEAR(s.h.now() - found, 1.0, 0.04);
    EXPECT_EQ(s.items(), 0u);
    EXPECT_EQ(pair::float_text(s.control().allPoints), rewards[size]);
    EXPECT_TRUE(s.h.shows_text(std::string("You Points : ") + rewards[size]));
    s.h.step_seconds(0.3);
    EXPECT_TRUE(s.h.shows_text("Well done!"));
    ASSERT_TRUE(s.h.step_until([&] { return s.panel_scale(s.control().m_SpeemPanel) == 1; }, 5));
    // The sum is one second from the last pair to the win, 3.5 s of win text and 0.2 s for the
    // panel to unfold.
    EXPECT_NEAR(s.h.now() - found, 1 + 3.5 + 0.2, 0.1) << "the panel is back 3.5 s after the win, folded open";
    EXPECT_EQ(s.bar(), 1);
    EXPECT_EQ(s.ad_steps(), steps + 1);
    EXPECT_EQ(log_lines("SCORE " + std::to_string(counts[size])), 1) << "the award reaches the total score";
  }
}

// An absent or negative total counts as 0 and is written back as 0 when the scene opens. A kept
// 7.5 grows by 1.5 a round, to 9 before the relaunch and 10.5 after it.
TEST(C_GameControl1, ThePairTotalIsStoredAndGrowsAcrossARelaunch) {
  struct Case {
    const char* name;
    bool present;
    float stored;
    const char* shown;
  };
  const Case cases[] = {{"absent", false, 0, "0"}, {"minus one", true, -1, "0"}, {"kept", true, 7.5f, "7.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      PairScene s;
      if (c.present) {
        s.h.settings().set_float(C_GameControl1::K_ALLPOINTS, c.stored);
        // The fixture has already opened the scene once, so the value just stored is read only
        // after a restart and a second opening.
        s.h.restart();
        s.open();
      }
      EXPECT_TRUE(s.h.shows_text(std::string("You Points : ") + c.shown));
      ASSERT_TRUE(s.h.settings().has_key(C_GameControl1::K_ALLPOINTS));
      // The default of 99 cannot be mistaken for a stored 0, so a missing key would show up here.
      EXPECT_EQ(pair::float_text(s.h.settings().get_float(C_GameControl1::K_ALLPOINTS, 99)), c.shown);

      s.begin(0, "1.5");
      s.find(s.pairs());
      // The win comes one second after the last pair and stores the new total. With the 0.6 s
      // inside find(), 1.8 s have passed when the setting is read.
      s.h.step_seconds(1.2);
      float after_one = (c.stored > 0 ? c.stored : 0) + 1.5f;
      // The reward at speed 1.5 is computed in single precision; the text shows what is kept.
      EXPECT_EQ(pair::float_text(s.h.settings().get_float(C_GameControl1::K_ALLPOINTS, 0)),
                pair::float_text(after_one));

      s.h.restart();
      s.open();
      EXPECT_TRUE(s.h.shows_text("You Points : " + pair::float_text(after_one)));
      s.begin(0, "1.5");
      s.find(s.pairs());
      s.h.step_seconds(1.2);
      EXPECT_EQ(pair::float_text(s.h.settings().get_float(C_GameControl1::K_ALLPOINTS, 0)),
                pair::float_text(after_one + 1.5f));
    }
  }
}

TEST(C_GameControl1, TheBackKeyLeavesWithoutAnAdvertAndTheBackButtonWithOne) {
  {
    PairScene s;
    int steps = s.ad_steps();
    s.h.back();
    s.h.step();
    EXPECT_EQ(s.h.scene(), scenes::kMenu);
    EXPECT_EQ(s.ad_steps(), steps);
    EXPECT_EQ(s.h.times_played("effects 12"), 0);
  }
  {
    PairScene s;
    s.h.step_seconds(0.3);
    // With countStep at 1 the single step counted by the Back button is enough to bring the
    // advert, so exactly one more "SHOW INTER" line is expected.
    GoogleAdManager::instance->countStep = 1;
    int shown = log_lines("SHOW INTER");
    ASSERT_TRUE(s.h.click("Back"));
    s.h.step();
    EXPECT_EQ(s.h.scene(), scenes::kMenu);
    EXPECT_EQ(log_lines("SHOW INTER"), shown + 1);
    EXPECT_EQ(s.h.times_played("effects 12"), 1);
  }
  {
    // In the middle of a round as well.
    PairScene s;
    s.begin();
    s.touch(0);
    s.h.back();
    s.h.step();
    EXPECT_EQ(s.h.scene(), scenes::kMenu);
  }
}

// Mended: an attempt left open with one item stayed into the next round, where its item was
// gone; the pairs found before a loss also counted towards the next board.
TEST(C_GameControl1, AnEndedRoundLeavesNoOpenAttemptAndNoFoundPairsBehind) {
  PairScene s;
  s.begin();
  s.find({s.pairs().at(0)});
  auto [a, b] = s.pairs().at(1);
  // One found pair and one open item now exist together, so the loss has both kinds of leftover to
  // clear: the count in m_ParaCount and the attempt in md_Items and mc_GameItem.
  s.touch(a);
  ASSERT_EQ(s.control().m_SetItemCount, 1);
  s.buttons().f_SetSpeed(100);
  ASSERT_TRUE(s.h.step_until([&] { return log_lines("lose") == 1; }, 5));
  EXPECT_EQ(s.control().m_SetItemCount, 0);
  EXPECT_TRUE(s.control().md_Items.empty());
  EXPECT_EQ(s.control().mc_GameItem, nullptr);
  EXPECT_EQ(s.control().m_ParaCount, 0);
  ASSERT_TRUE(s.h.step_until([&] { return s.panel_scale(s.control().m_SpeemPanel) == 1; }, 5));

  // At speed 100 the bar would last only two seconds, too short for the three turns below at 0.6 s
  // each plus their touches.
  s.buttons().f_SetSpeed(1);
  s.start();
  s.wait_for_play();
  auto ps = s.pairs();
  s.touch(ps[0].first);
  EXPECT_EQ(s.control().m_SetItemCount, 1);
  EXPECT_EQ(s.control().md_Items.begin()->second.ml_Items.size(), 1u) << "a fresh attempt";
  s.touch(ps[0].second);
  EXPECT_EQ(s.control().m_ParaCount, 1);
  s.h.step_seconds(0.6);
  s.find({ps[1]});
  // The first board's found pair would show here: carried over, it would make the count three
  // after only two pairs of this board.
  EXPECT_EQ(log_lines("VICTORY"), 0) << "two pairs of three do not find the board";
  s.find({ps[2]});
  EXPECT_EQ(log_lines("VICTORY"), 1);
}

// Mended: the bar emptying in the second between the last pair and the win ran both endings.
TEST(C_UI, ABoardFoundJustBeforeTheBarEmptiesIsWonAndNotLost) {
  PairScene s;
  s.begin();
  auto ps = s.pairs();
  s.find({ps[0], ps[1]});
  // Half a second of bar left at the last pair.
  s.ui().m_TTL->fill_amount = 0.0025f;
  s.touch(ps[2].first);
  s.touch(ps[2].second);
  ASSERT_EQ(log_lines("VICTORY"), 1);
  // Five seconds reach past both moments that matter: the bar would have emptied after 0.5 s, and
  // the win follows one second after the last pair.
  s.h.step_seconds(5);
  EXPECT_EQ(log_lines("lose"), 0);
  EXPECT_EQ(s.h.times_played("phrases 7"), 0);
  EXPECT_EQ(s.h.times_played("phrases 6"), 1);
  EXPECT_EQ(s.control().allPoints, 1);
  EXPECT_EQ(s.text_width(s.ui().m_Lose), 0);
  EXPECT_GT(s.bar(), 0) << "the bar stopped at the found board";
}

// Mended: the start button pressed again while a round ran built a second board over the first.
TEST(C_ButtonControll, TheStartButtonStartsARoundOnlyBetweenRounds) {
  PairScene s;
  s.h.step_seconds(0.3);
  // The panel is still folding shut when the second click lands.
  s.start();
  // Above half height the panel still offers its button, so the second click really reaches it and
  // has to be turned down by the round already running.
  ASSERT_GT(s.panel_scale(s.control().m_SpeemPanel), 0.5f);
  ASSERT_TRUE(s.h.click("Start"));
  EXPECT_EQ(s.items(), 6u);
  // The lambda joins the board's IDs with single spaces, so 0, 2, 1 would read "deal: 0 2 1". The
  // board's deal must be in the log exactly once.
  EXPECT_EQ(log_lines("deal: " +
                      [&] {
                        std::string ids;
                        for (int id : s.board().m_ArrayID) ids += (ids.empty() ? "" : " ") + std::to_string(id);
                        return ids;
                      }()),
            1);
  // The direct call goes past the panel, so only the round's own state can refuse it. The ten
  // seconds after it run through the countdown, when a second board would show as more than six
  // items.
  s.buttons().f_StartGame();
  s.h.step_seconds(10);
  EXPECT_EQ(s.items(), 6u);
  s.find(s.pairs());
  EXPECT_EQ(log_lines("VICTORY"), 1);
  // While the win text shows, a start changes nothing; once the panel is back it starts a round.
  s.h.step_seconds(1.5);
  s.buttons().f_StartGame();
  // A start that is accepted deals its items at once, as the check after the last start shows, so
  // an empty board here means the call was refused.
  EXPECT_EQ(s.items(), 0u);
  ASSERT_TRUE(s.h.step_until([&] { return s.panel_scale(s.control().m_SpeemPanel) == 1; }, 5));
  s.start();
  EXPECT_EQ(s.items(), 6u);
}
