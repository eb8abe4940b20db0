/*
 * Checks how flags become options and how name=value pairs become settings, including which bad
 * input is refused. The first test only parses; the second loads the settings, applies them to the
 * HTTP configuration and reads the log.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/game_settings.h"
#include "engine/core/log.h"

TEST(CommandLine, NetworkAndAdvertFlags) {
  // Repeated flags add up in the order given. Only the first "=" parts a name from its value, so
  // "x=y=z" is accepted and kept whole.
  ParseResult r = parse_command_line({"--offline", "--ads", "fail", "--config", "a.conf", "--config", "b.conf", "--set",
                                      "net.region_service=http://127.0.0.1:1/", "--set", "x=y=z"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.offline);
  EXPECT_EQ(r.options.ads, "fail");
  ASSERT_EQ(r.options.config_files.size(), 2u);
  EXPECT_EQ(r.options.config_files[1], "b.conf");
  ASSERT_EQ(r.options.settings.size(), 2u);
  EXPECT_EQ(r.options.settings[1], "x=y=z");
  // Covers an unknown mode, flags at the end without their value, a pair without "=" and a pair
  // without a name.
  for (auto bad : std::vector<std::vector<std::string>>{
           {"--ads", "sometimes"}, {"--ads"}, {"--set", "novalue"}, {"--set", "=v"}, {"--config"}}) {
    SCOPED_TRACE(bad[0] + (bad.size() > 1 ? " " + bad[1] : ""));
    EXPECT_NE(parse_command_line(bad).error, "");
  }
}

TEST(GameSettings, PairsWinOverTheShippedFileAndTimeOutsStayAboveZero) {
  engine::log::clear();
  engine::GameConfig cfg;
  load_game_settings(cfg.values, {}, {"http.timeout=0", "http.connect_timeout=2.5", "ads.count_step=9"});
  apply_http_settings(cfg);
  EXPECT_EQ(cfg.values.integer("ads.count_step"), 9);
  // The shipped file names every address the game contacts.
  for (const char* key :
       {"net.check_page", "net.check_marker", "net.region_service", "net.policy_page", "net.total_policy_page"})
    EXPECT_FALSE(cfg.values.text(key).empty()) << key;
  EXPECT_EQ(cfg.http.connect_timeout, 2.5);
  // The 0 is refused with one log line and the time-out ends up as 5, while the valid 2.5 beside
  // it is taken.
  EXPECT_EQ(cfg.http.timeout, 5);
  EXPECT_EQ(engine::log::count_prefix("setting http.timeout must be above 0"), 1u);
}
