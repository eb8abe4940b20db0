/*
 * Checks the circle game's two rules without a scene: how many cells a step lights, and which cell
 * is picked next. Scripted draws replace chance, so each pick can be followed exactly.
 */
#include "circle/circle_rules.h"

#include <gtest/gtest.h>

#include "tests/numbers/scripted_draw.h"

using namespace rules_test;

TEST(CircleRules, LitCountTable) {
  check_table({{-5, {1, 2}},
               {0, {1, 2}},
               {1, {1, 3}},
               {3, {1, 3}},
               {4, {2, 4}},
               {5, {2, 4}},
               {6, {3, 5}},
               {7, {3, 5}},
               {8, {4, 6}},
               {10, {4, 6}},
               {11, {4, 7}},
               {15, {4, 7}},
               {16, {5, 9}},
               {20, {5, 9}},
               {21, {7, 11}},
               {500, {7, 11}}},
              circle::lit_count_range, circle::lit_count);
}

TEST(CircleRules, LightsOnlyCellsNotYetLit) {
  ScriptedDraw draw;
  draw.answers = {1, 3, 1, 2};
  std::vector<bool> lit{false, true, false, true};
  // Draws 1, 3 and 1 hit lit cells and are drawn again; the fourth gives 2.
  EXPECT_EQ(circle::pick_unlit(lit, draw.fn()), 2);
  EXPECT_EQ(draw.asked.size(), 4u);
  EXPECT_EQ(draw.asked.back(), std::make_pair(0, 4));
  EXPECT_EQ(circle::pick_unlit({true, true}, draw.fn()), -1);
}
