// PNG files read and written by the window's picture reader.
#include "engine/backend/sdl/png_file.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
    std::string error;
    SDL_Surface* s = read_png(f, error);
    EXPECT_EQ(s, nullptr) << row.name;
    if (s) SDL_FreeSurface(s);
    EXPECT_EQ(error.rfind(row.reason, 0), 0u) << row.name << ": " << error;
  }
  std::string error;
  EXPECT_EQ(read_png(dir / "missing.png", error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
