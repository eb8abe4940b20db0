/*
 * Checks how logged lines are stored and looked up. The log is global, so the fixture empties it
 * before and after each test and lends it a clock fixed at 12.5, which makes trace stamps
 * predictable. Tests then log a few lines and compare the lookups or the stored ring with exact
 * expectations.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"

using namespace engine;

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_echo(false);
    log::clear();
    log::set_tracing(true);
    log::set_clock(&clock);
  }
  void TearDown() override {
    // The log points at this fixture's `clock`, so it must be detached before the fixture is
    // destroyed.
    log::set_clock(nullptr);
    // The ring test ends with a capacity of 0; without this, later tests in the process would find
    // nothing kept.
    log::keep_lines(4096);
    log::clear();
  }
  double clock = 12.5;
};

TEST_F(LogTest, LookupsMatchWholeLinesUnlessAskedForAPrefixOrAFragment) {
  log::info("render  True");
  log::info("True");
  log::warning("settings file /tmp/x.db is broken");
  log::trace("play names 3 volume 1.00");

  // Expected number of matching lines per lookup. "Tru" is no whole line, begins one ("True") and
  // occurs in two, hence 0, 1, 2.
  struct Case {
    const char* what;
    std::size_t whole, prefix, fragment;
  } cases[] = {
      {"True", 1, 1, 2},
      {"render  True", 1, 1, 1},
      {"render", 0, 1, 1},
      {"settings file ", 0, 1, 1},
      {"/tmp/x.db", 0, 0, 1},
      // A trace line is matched without its clock stamp.
      {"play names 3 volume 1.00", 1, 1, 1},
      {"play names 3", 0, 1, 1},
      {"trace play names 3 volume 1.00", 0, 0, 0},
      {"Tru", 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(log::count(c.what), c.whole);
    EXPECT_EQ(log::count_prefix(c.what), c.prefix);
    EXPECT_EQ(log::count_fragment(c.what), c.fragment);
    EXPECT_EQ(log::contains(c.what), c.whole > 0);
    EXPECT_EQ(log::contains_prefix(c.what), c.prefix > 0);
    EXPECT_EQ(log::contains_fragment(c.what), c.fragment > 0);
  }
}

TEST_F(LogTest, TraceLinesKeepTheirStampInTheRing) {
  log::trace("load scene 1 Menu");
  const std::vector<log::Line> lines = log::recent();
  ASSERT_FALSE(lines.empty());
  const log::Line& line = lines.back();
  // The clock's 12.5 is written with three decimals; `message()` drops "12.500 trace " and returns
  // the rest.
  EXPECT_EQ(line.text, "12.500 trace load scene 1 Menu");
  EXPECT_EQ(line.message(), "load scene 1 Menu");
}

}  // namespace

TEST_F(LogTest, TheRingKeepsOnlyTheLinesItIsToldToAndTheGameKeepsNone) {
  for (const char* line : {"one", "two", "three"}) log::info(line);
  log::keep_lines(2);
  log::warning("four");
  std::vector<std::string> kept;
  for (const log::Line& line : log::recent()) kept.push_back(line.text);
  EXPECT_EQ(kept, (std::vector<std::string>{"three", "four"}));
  // With no capacity even an error is not stored, so lookups can't find it either.
  log::keep_lines(0);
  log::error("five");
  log::trace("six");
  EXPECT_TRUE(log::recent().empty());
  EXPECT_FALSE(log::contains("five"));
}
