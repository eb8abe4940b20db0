/*
 * Checks the rules for drawing a memory task, apart from any scene. Scripted draws pin down the
 * exact results and the ranges asked for, while a seeded generator tries many lengths for the
 * general rules: right length, valid ids, no entry equal to the one before it.
 */
#include "memory/memory_task.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <utility>
#include <vector>

namespace {
// Hands out scripted draws and records the ranges they were asked for.
struct ScriptedDraws {
  std::deque<int> values;
  std::vector<std::pair<int, int>> asked;
  // The returned function points back at this object, which must outlive it. Each call uses up one
  // value, so a script has to hold at least as many as the code will draw.
  memory::RandomRange range() {
    return [this](int a, int b) {
      asked.emplace_back(a, b);
      int v = values.front();
      values.pop_front();
      return v;
    };
  }
};
}  // namespace

TEST(MemoryTask, ARepeatMovesOnAndARepeatedEightIsDrawnAgainFromOneToFive) {
  struct Case {
    const char* name;
    int previous, drawn;
    int expected;
    bool redraws;
  } cases[] = {
      {"4 after 4 becomes 5", 4, 4, 5, false},    {"7 after 7 becomes 8", 7, 7, 8, false},
      {"0 after 0 becomes 1", 0, 0, 1, false},    {"8 after 8 is drawn again", 8, 8, 3, true},
      {"a different draw stays", 8, 2, 2, false}, {"a different draw stays (low)", 3, 5, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDraws draws;
    // A spare value that should be used only when 8 follows 8.
    draws.values = {3};
    EXPECT_EQ(memory::next_entry(c.previous, c.drawn, draws.range()), c.expected);
    if (c.redraws) {
      ASSERT_EQ(draws.asked.size(), 1u);
      // The upper bound is left out, so (1, 6) means 1 to 5 and cannot give 8 again.
      EXPECT_EQ(draws.asked[0], std::make_pair(1, 6));
    } else {
      EXPECT_TRUE(draws.asked.empty());
    }
  }
}

TEST(MemoryTask, EachEntryIsDrawnFromTheNineCellsAndRepeatsAreMended) {
  struct Case {
    const char* name;
    std::deque<int> draws;
    std::vector<int> task;
    std::vector<std::pair<int, int>> asked;
  } cases[] = {
      {"one step", {6}, {6}, {{0, 9}}},
      {"4 4 4", {4, 4, 4}, {4, 5, 4}, {{0, 9}, {0, 9}, {0, 9}}},
      {"8 8 then a redraw, then 8", {8, 8, 2, 8}, {8, 2, 8}, {{0, 9}, {0, 9}, {1, 6}, {0, 9}}},
      {"7 7 7 7", {7, 7, 7, 7}, {7, 8, 7, 8}, {{0, 9}, {0, 9}, {0, 9}, {0, 9}}},
      {"no repeats", {0, 1, 2}, {0, 1, 2}, {{0, 9}, {0, 9}, {0, 9}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDraws draws;
    draws.values = c.draws;
    // In 8, 8, 2, 8 the second 8 is a repeat and is replaced by the redrawn 2; the last 8 then
    // follows a 2 and stays. In 7, 7, 7, 7 the third 7 follows an 8, so only the second and fourth
    // change.
    EXPECT_EQ(memory::generate_task(static_cast<int>(c.task.size()), draws.range()), c.task);
    EXPECT_EQ(draws.asked, c.asked);
    EXPECT_TRUE(draws.values.empty());
  }
}

TEST(MemoryTask, LongRandomTasksHaveTheirLengthValidIdsAndNoNeighbourTwice) {
  std::mt19937 gen(12345);
  // The standard distribution includes both ends, hence b - 1.
  memory::RandomRange range = [&gen](int a, int b) { return std::uniform_int_distribution<int>(a, b - 1)(gen); };
  for (int length = 0; length <= 40; ++length) {
    for (int round = 0; round < 25; ++round) {
      std::vector<int> task = memory::generate_task(length, range);
      ASSERT_EQ(task.size(), static_cast<std::size_t>(length));
      for (std::size_t i = 0; i < task.size(); ++i) {
        ASSERT_GE(task[i], 0);
        ASSERT_LT(task[i], memory::kCellCount);
        if (i > 0) {
          ASSERT_NE(task[i], task[i - 1]) << "length " << length << " at " << i;
        }
      }
    }
  }
}

TEST(MemoryTask, ExpectedIdExistsOnlyInsideTheTask) {
  std::vector<int> task{3, 5, 1};
  EXPECT_EQ(memory::expected_id(task, 0), 3);
  EXPECT_EQ(memory::expected_id(task, 2), 1);
  // One past the end and a negative index both give -1, which is no cell's id.
  EXPECT_EQ(memory::expected_id(task, 3), -1);
  EXPECT_EQ(memory::expected_id(task, -1), -1);
  EXPECT_EQ(memory::expected_id({}, 0), -1);
}
