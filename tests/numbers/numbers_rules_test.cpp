/*
 * Checks the rules of the numbers game without a scene; where a rule draws at random, a
 * ScriptedDraw supplies the answers and records the bounds asked for.
 */
#include "numbers/numbers_rules.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/numbers/scripted_draw.h"

using namespace rules_test;

// The rows take both sides of the steps where the range changes, such as 3 and 4; a negative step
// counts as 0.
TEST(NumbersRules, CellCountTable) {
  check_table({{-5, {2, 3}},
               {0, {2, 3}},
               {1, {2, 4}},
               {3, {2, 4}},
               {4, {3, 5}},
               {5, {3, 5}},
               {6, {3, 6}},
               {7, {3, 6}},
               {8, {4, 7}},
               {10, {4, 7}},
               {11, {5, 8}},
               {15, {5, 8}},
               {16, {5, 9}},
               {20, {5, 9}},
               {21, {7, 11}},
               {500, {7, 11}}},
              numbers::cell_count_range, numbers::cell_count);
}

TEST(NumbersRules, NewDigitIsDrawnAgainUntilItIsNotInTheTask) {
  std::vector<int> digits;
  ScriptedDraw draw;
  // The first call takes 4, the second skips 4 and takes 9, the third skips 4 and 9 and takes 0.
  draw.answers = {4, 4, 9, 4, 9, 0};
  numbers::add_new_digit(digits, draw.fn());
  numbers::add_new_digit(digits, draw.fn());
  numbers::add_new_digit(digits, draw.fn());
  EXPECT_EQ(digits, (std::vector<int>{4, 9, 0}));
  for (auto& a : draw.asked) EXPECT_EQ(a, std::make_pair(0, 10));

  // A full task cannot take another digit; asking is a programming error, not a hang.
  std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_THROW(numbers::add_new_digit(all, draw.fn()), std::logic_error);
}

TEST(NumbersRules, SwapOnlyFromStepEightWithFortyNineChancesInAHundred) {
  EXPECT_FALSE(numbers::may_swap(-1));
  EXPECT_FALSE(numbers::may_swap(7));
  EXPECT_TRUE(numbers::may_swap(8));
  EXPECT_TRUE(numbers::may_swap(30));
  int wins = 0;
  // Rolls 51 to 99 win, which makes 49; 50 itself loses.
  for (int roll = 0; roll < 100; ++roll) wins += numbers::swap_roll_wins(roll);
  EXPECT_EQ(wins, 49);
  EXPECT_FALSE(numbers::swap_roll_wins(50));
  EXPECT_TRUE(numbers::swap_roll_wins(51));
}

TEST(NumbersRules, SwapPairIsTwoDifferentCells) {
  ScriptedDraw draw;
  // The first cell is 2; the next two answers repeat it and are drawn again, until 0 completes the
  // pair.
  draw.answers = {2, 2, 2, 0};
  EXPECT_EQ(numbers::pick_swap_pair(5, draw.fn()), std::make_pair(2, 0));
  for (auto& a : draw.asked) EXPECT_EQ(a, std::make_pair(0, 5));
  // With one cell there is nobody to swap with.
  EXPECT_EQ(numbers::pick_swap_pair(1, draw.fn()), std::make_pair(-1, -1));
}
