// Pixel memory: blocks big enough are pages of their own, given back whole when freed and in
// part when cut; smaller ones come from the heap. Either kind is zeroed, aligned, and keeps
// its pixels when it moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/pixel_memory.h"

using namespace engine;

namespace {

constexpr std::size_t kBig = pixel_memory::kMappedBytes;

// Every byte of the block is `value`.
bool all(const void* block, std::size_t bytes, unsigned char value) {
  const auto* p = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; ++i)
    if (p[i] != value) return false;
  return true;
}

void fill_counting(void* block, std::size_t bytes) {
  auto* p = static_cast<unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
}

bool counts(const void* block, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; ++i)
    if (p[i] != static_cast<unsigned char>(i * 7 + 1)) return false;
  return true;
}

TEST(PixelMemory, BlocksAreZeroedAlignedAndMappedFromTheirSizeOn) {
  struct Row {
    std::size_t bytes;
    bool mapped;
  };
  const std::vector<Row> rows = {{0, false},        {1, false},         {64 * 4, false}, {kBig - 1, false},
                                 {kBig, true},      {kBig + 1, true},   {1 << 20, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    const std::size_t before = pixel_memory::mapped_bytes();
    void* block = pixel_memory::allocate(row.bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    EXPECT_TRUE(all(block, row.bytes, 0));
    std::memset(block, 0xAB, row.bytes);  // the whole block is the caller's
    if (row.mapped) {
      EXPECT_GE(pixel_memory::mapped_bytes(), before + row.bytes);
    } else {
      EXPECT_EQ(pixel_memory::mapped_bytes(), before);
    }
    pixel_memory::release(block);
    EXPECT_EQ(pixel_memory::mapped_bytes(), before);
  }
  pixel_memory::release(nullptr);
}

TEST(PixelMemory, AResizedBlockKeepsItsPixelsWhereverItGoes) {
  struct Row {
    const char* what;
    std::size_t from, to;
  };
  const std::vector<Row> rows = {
      {"a small block grows in the heap", 100, 1000},
      {"a small block grows into pages", 1000, 3 * kBig},
      {"pages grow", 2 * kBig, 8 * kBig},
      {"pages shrink in place", 8 * kBig, 2 * kBig + 5},
      {"pages shrink to a heap-sized block", 4 * kBig, 10},
      {"a small block shrinks", 1000, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::size_t before = pixel_memory::mapped_bytes();
    void* block = pixel_memory::allocate(row.from);
    ASSERT_NE(block, nullptr);
    fill_counting(block, row.from);
    void* resized = pixel_memory::resize(block, row.to);
    ASSERT_NE(resized, nullptr);
    const std::size_t kept = std::min(row.from, row.to);
    EXPECT_TRUE(counts(resized, kept));
    // What a block grows by is zeroed, as a new block is.
    if (row.to > row.from) {
      EXPECT_TRUE(all(static_cast<char*>(resized) + kept, row.to - kept, 0));
    }
    std::memset(resized, 0xCD, row.to);
    pixel_memory::release(resized);
    EXPECT_EQ(pixel_memory::mapped_bytes(), before);
  }
}

TEST(PixelMemory, CuttingPagesGivesTheRestBackAtOnce) {
  const std::size_t before = pixel_memory::mapped_bytes();
  void* block = pixel_memory::allocate(64 * kBig);
  ASSERT_NE(block, nullptr);
  const std::size_t whole = pixel_memory::mapped_bytes() - before;
  void* cut = pixel_memory::resize(block, 2 * kBig);
  ASSERT_EQ(cut, block);  // cut in place, not copied
  const std::size_t left = pixel_memory::mapped_bytes() - before;
  EXPECT_LT(left, whole / 16);
  EXPECT_GE(left, 2 * kBig);
  pixel_memory::release(pixel_memory::resize(nullptr, 3));  // a null block allocates
  pixel_memory::release(cut);
  EXPECT_EQ(pixel_memory::mapped_bytes(), before);
}

}  // namespace
