// PNG files read and written by the window's picture reader.
#include "engine/backend/sdl/png_file.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/render/png_header.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct PngFileTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("mq-png-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // A 3x2 picture with distinct pixels, written and read back.
  fs::path written(const char* name) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    const Uint32 colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF123456};
    for (int i = 0; i < 6; ++i) px[(i / 3) * (s->pitch / 4) + i % 3] = colours[i];
    std::string error;
    fs::path f = dir / name;
    EXPECT_TRUE(write_png(s, f, error)) << error;
    SDL_FreeSurface(s);
    return f;
  }
};

TEST_F(PngFileTest, WrittenPixelsReadBackAsStraightArgb) {
  fs::path f = written("a.png");
  int w = 0, h = 0;
  ASSERT_TRUE(png_header_size(f, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  std::string error;
  SDL_Surface* s = read_png(f, error);
  ASSERT_NE(s, nullptr) << error;
  EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
  auto at = [&](int x, int y) { return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x]; };
  EXPECT_EQ(at(0, 0), 0xFFFF0000u);
  EXPECT_EQ(at(2, 0), 0xFF0000FFu);
  EXPECT_EQ(at(2, 1), 0xFF123456u);
  SDL_FreeSurface(s);
}

// Writes straight RGBA pixels (0xAARRGGBB each) as a PNG.
void write_rgba(const fs::path& f, int w, int h, const std::vector<Uint32>& argb) {
  std::vector<unsigned char> bytes;
  for (Uint32 p : argb)
    for (int shift : {16, 8, 0, 24}) bytes.push_back(static_cast<unsigned char>(p >> shift));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, f.c_str(), 0, bytes.data(), w * 4, nullptr)) << image.message;
}

TEST_F(PngFileTest, ReadSmallerEachPixelIsItsBlocksAverageWeightedByAlpha) {
  struct Row {
    const char* name;
    int w, h, shrink;
    std::vector<Uint32> pixels;
    int out_w, out_h;
    std::vector<Uint32> expected;
  };
  const Row rows[] = {
      // Two opaque blocks side by side; the last column (x = 4) is beyond the last whole block.
      {"opaque", 5, 2, 2,
       {0xFF000000, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000, 0xFFFFFFFF,  //
        0xFF00FF00, 0xFFFF00FF, 0xFF00FF00, 0xFF00FF00, 0xFFFFFFFF},
       2, 1, {0xFF404080, 0xFF808000}},
      // One red pixel among clear ones: a quarter as opaque, and still red.
      {"clear pixels lend no colour", 2, 2, 2, {0xFFFF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}, 1, 1, {0x40FF0000}},
      // A block bigger than the picture takes the whole of it.
      {"smaller than one block", 3, 1, 8, {0xFF0000FF, 0xFF0000FF, 0xFFFF00FF}, 1, 1, {0xFF5500FF}},
  };
  for (const Row& row : rows) {
    fs::path f = dir / "in.png";
    write_rgba(f, row.w, row.h, row.pixels);
    std::string error;
    SDL_Surface* s = read_png(f, error, row.shrink);
    ASSERT_NE(s, nullptr) << row.name << ": " << error;
    EXPECT_EQ(s->w, row.out_w) << row.name;
    EXPECT_EQ(s->h, row.out_h) << row.name;
    for (int i = 0; i < row.out_w * row.out_h && i < s->w * s->h; ++i)
      EXPECT_EQ(static_cast<Uint32*>(s->pixels)[(i / s->w) * (s->pitch / 4) + i % s->w], row.expected[i])
          << row.name << " pixel " << i;
    SDL_FreeSurface(s);
  }
}

// Writes a 4x4 PNG of one kind of pixel through libpng's own writer: `pixel` holds one
// pixel's bytes as the file keeps them, repeated over the picture, with pixel (1, 2) taking
// `other` instead (a palette index, a grey level...), so that the rows' order shows.
void write_kind(const fs::path& f, int color_type, int depth, bool interlaced, const std::vector<unsigned char>& pixel,
                const std::vector<unsigned char>& other) {
  constexpr int kSide = 4;
  std::FILE* out = std::fopen(f.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    FAIL() << "cannot write " << f;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, kSide, kSide, depth, color_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {{0x11, 0x22, 0x33}, {0xA0, 0xB0, 0xC0}};
  png_byte clear[1] = {0};
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette, 2);
    png_set_tRNS(png, info, clear, 1, nullptr);
  }
  png_write_info(png, info);
  std::vector<std::vector<unsigned char>> rows(kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const auto& p = x == 1 && y == 2 ? other : pixel;
      rows[y].insert(rows[y].end(), p.begin(), p.end());
    }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

// Grey, grey with alpha, RGB, a palette with a clear entry, 16 bits a channel and interlaced
// rows all read as straight ARGB, whole and smaller.
TEST_F(PngFileTest, EveryKindOfPixelReadsAsStraightArgb) {
  struct Row {
    const char* name;
    int color_type, depth;
    bool interlaced;
    std::vector<unsigned char> pixel, other;
    Uint32 expected, expected_other;
  };
  const Row rows[] = {
      {"grey", PNG_COLOR_TYPE_GRAY, 8, false, {0x40}, {0xC0}, 0xFF404040u, 0xFFC0C0C0u},
      {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {0x40, 0x80}, {0xC0, 0xFF}, 0x80404040u, 0xFFC0C0C0u},
      {"rgb", PNG_COLOR_TYPE_RGB, 8, false, {0x11, 0x22, 0x33}, {0xA0, 0xB0, 0xC0}, 0xFF112233u, 0xFFA0B0C0u},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, {1}, {0}, 0xFFA0B0C0u, 0x00112233u},
      {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0xFF, 0xFF},
       {0xA0, 0xA0, 0xB0, 0xB0, 0xC0, 0xC0, 0x80, 0x80}, 0xFF112233u, 0x80A0B0C0u},
      {"interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {0x11, 0x22, 0x33, 0xFF}, {0xA0, 0xB0, 0xC0, 0x80},
       0xFF112233u, 0x80A0B0C0u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::path f = dir / (std::string(row.name) + ".png");
    write_kind(f, row.color_type, row.depth, row.interlaced, row.pixel, row.other);
    std::string error;
    SDL_Surface* s = read_png(f, error);
    ASSERT_NE(s, nullptr) << error;
    ASSERT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
    auto at = [&](int x, int y) { return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x]; };
    EXPECT_EQ(at(0, 0), row.expected);
    EXPECT_EQ(at(3, 3), row.expected);
    EXPECT_EQ(at(1, 2), row.expected_other);
    EXPECT_EQ(at(2, 1), row.expected);
    SDL_FreeSurface(s);
    // Smaller: the block away from the odd pixel is that pixel's colour; an interlaced file
    // comes whole.
    s = read_png(f, error, 2);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->w, row.interlaced ? 4 : 2);
    auto small_at = [&](int x, int y) { return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x]; };
    EXPECT_EQ(small_at(1, 0), row.expected);
    SDL_FreeSurface(s);
  }
}

TEST_F(PngFileTest, DamagedFilesGiveAReasonAndNoPixels) {
  fs::path good = written("good.png");
  const auto size = fs::file_size(good);
  struct Row {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  std::ifstream in(good, std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), {});
  const Row rows[] = {
      {"garbage.png", std::string(64, 'x'), "not a PNG file"},
      {"empty.png", std::string(), "not a PNG file"},
      {"cut.png", whole.substr(0, size - 20), "damaged or cut-short pixel data"},
  };
  for (const Row& row : rows) {
    fs::path f = dir / row.name;
    std::ofstream(f, std::ios::binary) << row.bytes;
    // Read whole, and read smaller row by row.
    for (int shrink : {1, 2}) {
      std::string error;
      SDL_Surface* s = read_png(f, error, shrink);
      EXPECT_EQ(s, nullptr) << row.name << " shrink " << shrink;
      if (s) SDL_FreeSurface(s);
      EXPECT_EQ(error.rfind(row.reason, 0), 0u) << row.name << " shrink " << shrink << ": " << error;
    }
  }
  std::string error;
  EXPECT_EQ(read_png(dir / "missing.png", error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
