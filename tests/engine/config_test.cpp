/*
 * Feeds settings text and single pairs to a Config, then checks what its typed getters return and
 * what bad input logs.
 */
#include "engine/platform/config.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

using namespace engine;

TEST(Config, ReadsKeyValueLinesAndLaterValuesWin) {
  log::clear();
  Config c;
  // The # inside the address must stay in the value, and the carriage return after 3 must not
  // spoil the number.
  ASSERT_TRUE(c.load_text("# a comment\n\nnet.page = http://127.0.0.1:9/a#frag\nads.count = 3\r\nflag = yes\nempty =\n",
                          "test"));
  EXPECT_EQ(c.text("net.page"), "http://127.0.0.1:9/a#frag");
  EXPECT_EQ(c.integer("ads.count"), 3);
  EXPECT_TRUE(c.flag("flag"));
  EXPECT_TRUE(c.has("empty"));
  // A key set to nothing still counts as present, so its empty value beats the fallback.
  EXPECT_EQ(c.text("empty", "fallback"), "");
  EXPECT_EQ(c.text("absent", "fallback"), "fallback");
  ASSERT_TRUE(c.set_pair("ads.count=7"));
  EXPECT_EQ(c.integer("ads.count"), 7);
}

TEST(Config, BadLinesAndValuesAreLoggedAndFallBack) {
  log::clear();
  Config c;
  EXPECT_FALSE(c.load_text("good = 1\nno equals sign\nlater = 2\n", "game.conf"));
  EXPECT_EQ(c.integer("good"), 1);
  // The bad second line fails the load: good, set before it, stays, but nothing after it is taken.
  EXPECT_FALSE(c.has("later"));
  EXPECT_EQ(log::count("game.conf:2: expected key = value, not \"no equals sign\""), 1u);
  for (const char* pair : {"=x", "bad key=1", ""}) EXPECT_FALSE(c.set_pair(pair)) << pair;
  c.set("n", "five");
  c.set("f", "maybe");
  EXPECT_EQ(c.number("n", 4), 4);
  EXPECT_TRUE(c.flag("f", true));
  EXPECT_EQ(log::count_prefix("setting n = \"five\" is not a number"), 1u);
  EXPECT_FALSE(c.load_file("/nonexistent/game.conf"));
}
