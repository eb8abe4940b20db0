#pragma once
// A scripted random draw for the rule tests, and the check of a count table.
#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "numbers/numbers_rules.h"

using numbers::CountRange;

namespace rules_test {

// A draw that answers from a script and remembers the bounds it was asked for.
struct ScriptedDraw {
  std::deque<int> answers;
  std::vector<std::pair<int, int>> asked;
  numbers::DrawInt fn() {
    return [this](int a, int b) {
      asked.emplace_back(a, b);
      int v = answers.empty() ? a : answers.front();
      if (!answers.empty()) answers.pop_front();
      return v;
    };
  }
};

struct CountRow {
  int step;
  CountRange range;
};

// Both tables as the games play them; a range of one value is a fixed count.
inline void check_table(const std::vector<CountRow>& rows, CountRange (*range)(int),
                        int (*count)(int, const numbers::DrawInt&)) {
  for (const CountRow& row : rows) {
    SCOPED_TRACE(row.step);
    EXPECT_EQ(range(row.step), row.range);
    ScriptedDraw draw;
    draw.answers = {row.range.hi - 1};
    int n = count(row.step, draw.fn());
    if (row.range.hi - row.range.lo == 1) {
      EXPECT_TRUE(draw.asked.empty()) << "a fixed count draws nothing";
      EXPECT_EQ(n, row.range.lo);
    } else {
      ASSERT_EQ(draw.asked.size(), 1u);
      EXPECT_EQ(draw.asked[0], std::make_pair(row.range.lo, row.range.hi));
      EXPECT_EQ(n, row.range.hi - 1);
    }
  }
}

}  // namespace rules_test
