/*
 * Checks the rules of a pair board as plain functions, without a scene: dealing the IDs, placing
 * the items, choosing the size, computing the reward and writing floats as text. The deal takes
 * its random numbers from a function passed in, which lets the tests repeat a shuffle by seed or
 * switch it off. The other rules depend on their arguments alone and are checked against tables.
 */
#include "pair/pair_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using pair::board_size;
using pair::deal_ids;
using pair::grid_offset;

namespace {
// The upper bound b is exclusive for a DrawInt but inclusive for the standard distribution, hence
// b - 1. The generator is held by a shared pointer, so copies of the function continue one
// sequence instead of repeating it.
pair::DrawInt seeded(unsigned seed) {
  auto gen = std::make_shared<std::mt19937>(seed);
  return [gen](int a, int b) { return std::uniform_int_distribution<int>(a, b - 1)(*gen); };
}
// A draw that always names the entry being swept leaves the deal as dealt.
pair::DrawInt no_shuffle() {
  auto p = std::make_shared<int>(0);
  // The count goes 0, 1, 2 and so on, and wraps at b, so each entry is swapped with itself.
  return [p](int, int b) {
    int v = *p;
    *p = (*p + 1) % b;
    return v;
  };
}
}  // namespace

TEST(PairDeal, DealsEveryIdExactlyTwiceInAShuffledOrder) {
  for (int length : {2, 6, 8, 12, 16, 20}) {
    SCOPED_TRACE(length);
    std::vector<int> sorted_ids;
    for (int v = 0; v < length / 2; ++v) sorted_ids.insert(sorted_ids.end(), {v, v});
    bool some_shuffled = false;
    for (unsigned seed = 1; seed <= 20; ++seed) {
      std::vector<int> ids = deal_ids(length, seeded(seed));
      ASSERT_EQ(ids.size(), static_cast<std::size_t>(length));
      some_shuffled |= ids != sorted_ids;
      std::vector<int> s = ids;
      std::sort(s.begin(), s.end());
      EXPECT_EQ(s, sorted_ids) << "seed " << seed;
    }
    // Length 2 holds only the IDs 0 and 0, which look the same in either order.
    if (length > 2) {
      EXPECT_TRUE(some_shuffled);
    }
  }
}

TEST(PairDeal, AnOddLengthLeavesTheLastIdSingle) {
  EXPECT_EQ(deal_ids(5, no_shuffle()), (std::vector<int>{0, 0, 1, 1, 2}));
  std::vector<int> ids = deal_ids(5, seeded(3));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{0, 0, 1, 1, 2}));
  EXPECT_TRUE(deal_ids(0, seeded(1)).empty());
}

// Here x is the number of rows and y the number of columns. Item k stands in column k / x and row
// k % x, 1.4 apart sideways and 1.2 upwards, centred on the origin. Item 12 of 5x4 is in column 2,
// row 2: (2 - 1.5) * 1.4 = 0.7 across and 0 up.
TEST(PairGrid, ColumnsSideBySideAndRowsUpwardsFromTheBottomLeft) {
  struct Case {
    int x, y, k;
    engine::Vec2 at;
  };
  const Case cases[] = {
      {3, 2, 0, {-0.7f, -1.2f}}, {3, 2, 1, {-0.7f, 0}},     {3, 2, 2, {-0.7f, 1.2f}}, {3, 2, 3, {0.7f, -1.2f}},
      {3, 2, 5, {0.7f, 1.2f}},   {5, 4, 0, {-2.1f, -2.4f}}, {5, 4, 4, {-2.1f, 2.4f}}, {5, 4, 5, {-0.7f, -2.4f}},
      {5, 4, 12, {0.7f, 0}},     {5, 4, 19, {2.1f, 2.4f}},  {1, 1, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "x" + std::to_string(c.y) + " item " + std::to_string(c.k));
    engine::Vec2 p = grid_offset(c.k, c.x, c.y);
    EXPECT_NEAR(p.x, c.at.x, 1e-5);
    EXPECT_NEAR(p.y, c.at.y, 1e-5);
  }
}

// Cutting toward zero lets -0.5 become 0 and still name the first size, while -1 and 5 fall
// outside the table. NaN must be refused as well, since it has no integer value.
TEST(PairBoardSize, SliderValuesAreCutTowardZero) {
  struct Case {
    float value;
    const char* label;  // nullptr: outside the table
  };
  const Case cases[] = {{0, "3x2"},    {0.9f, "3x2"},  {1, "4x2"},   {2.5f, "4x3"}, {3, "4x4"},    {4, "5x4"},
                        {4.7f, "5x4"}, {-0.5f, "3x2"}, {5, nullptr}, {-1, nullptr}, {NAN, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto size = board_size(c.value);
    ASSERT_EQ(size.has_value(), c.label != nullptr);
    if (size) {
      EXPECT_STREQ(size->label, c.label);
    }
  }
  EXPECT_EQ(board_size(3)->factor, 5) << "the 4x4 board's factor is 5, not 4";
  EXPECT_EQ(board_size(4)->x * board_size(4)->y, 20);
}

TEST(PairReward, GrowsWithTheSpeedAndTheSquareOfTheSizeFactor) {
  EXPECT_EQ(pair::float_text(pair::reward(1, 1)), "1");
  EXPECT_EQ(pair::float_text(pair::reward(1, 6)), "36");
  EXPECT_EQ(pair::float_text(pair::reward(1, 5)), "25");
  EXPECT_EQ(pair::float_text(pair::reward(1.5f, 1)), "1.5");
  // Single precision in that order: the square root does not come back exactly.
  EXPECT_EQ(pair::float_text(pair::reward(2, 6)), "71.99999");
  EXPECT_EQ(pair::reward(0, 6), 0);
}

TEST(PairFloatText, GeneralFormWithAtMostSevenSignificantDigits) {
  const std::pair<float, const char*> cases[] = {{5, "5"},      {7.5f, "7.5"},          {18, "18"},
                                                 {0.1f, "0.1"}, {1234567, "1234567"},   {12345678, "1.234568e+07"},
                                                 {-1, "-1"},    {1.0f / 3, "0.3333333"}};
  for (auto [v, text] : cases) EXPECT_EQ(pair::float_text(v), text);
}
