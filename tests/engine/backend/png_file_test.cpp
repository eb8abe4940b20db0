// PNG files read and written by the window's picture reader.
#include "engine/backend/sdl/png_file.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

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
