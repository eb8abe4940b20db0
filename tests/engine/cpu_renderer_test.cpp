// The CPU renderer's pictures: pixels that no frame shows any more go, and come back read
// on the worker, while a picture let go on screen comes back at once.
#include "engine/render/cpu/cpu_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/render/cpu/cpu_picture.h"

namespace {

using engine::DrawItem;
using engine::DrawList;
using engine::Texture;

constexpr int kSide = 64;

class CpuRendererPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, 200, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    renderer_ = engine::CpuRenderer::open(window_);
    ASSERT_NE(renderer_, nullptr);
  }
  void TearDown() override {
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // A picture read from `reads`-counting pixels, as the backend makes one from a file.
  std::shared_ptr<Texture> picture() {
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = kSide;
    tex->native = renderer_->make_picture(kSide, kSide, [this](int, std::string&) {
      // Never for long: a read in the frame that should not be there must not hang the test.
      for (int i = 0; i < 200 && !gate_open_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++reads_;
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_FillRect(s, nullptr, 0xFF3080C0u);
      return s;
    });
    return tex;
  }
  static engine::cpu::CpuPicture& pixels_of(const Texture& t) {
    return *static_cast<engine::cpu::CpuPicture*>(t.native.get());
  }
  void draw(const Texture* shown, std::uint64_t scene = 0) {
    DrawList list;
    list.scene = scene;
    if (shown) {
      DrawItem item;
      item.texture = shown;
      item.quad = {{{10, 10, 0, 0}, {74, 10, 1, 0}, {74, 74, 1, 1}, {10, 74, 0, 1}}};
      item.color = {1, 1, 1, 1};
      list.items.push_back(item);
    }
    renderer_->draw(list, {0, 0, 200, 200}, false);
  }
  // Draws the picture until the worker has read it.
  void draw_until_read(const Texture& t, std::uint64_t scene = 0) {
    for (int i = 0; i < 500 && !pixels_of(t).decoded(); ++i) {
      draw(&t, scene);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(pixels_of(t).decoded());
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<engine::CpuRenderer> renderer_;
  std::atomic<int> reads_{0};
  std::atomic<bool> gate_open_{true};  // closed: a read waits
};

TEST_F(CpuRendererPictures, PixelsNoFrameShowsGoAfterAWhileAndComeBackFromTheWorker) {
  auto tex = picture();
  draw_until_read(*tex);
  ASSERT_EQ(reads_, 1);
  // Hidden for a moment, it keeps them.
  for (int i = 0; i < 20; ++i) draw(nullptr);
  EXPECT_TRUE(pixels_of(*tex).decoded());
  draw(tex.get());
  EXPECT_TRUE(pixels_of(*tex).decoded());
  EXPECT_EQ(reads_, 1);
  // Gone from the frames for long, it lets them go.
  for (int i = 0; i < 60; ++i) draw(nullptr);
  EXPECT_FALSE(pixels_of(*tex).decoded());
  // Shown again, it is read as the first time: on the worker, not inside the frame.
  gate_open_ = false;
  EXPECT_EQ(pixels_of(*tex).image(), nullptr);
  gate_open_ = true;
  draw_until_read(*tex);
  EXPECT_EQ(reads_, 2);
}

TEST_F(CpuRendererPictures, ANewSceneLetsGoAtOnceOfPicturesItDoesNotShow) {
  auto left = picture(), shared = picture();
  draw_until_read(*left);
  draw_until_read(*shared);
  // The next scene's first frame shows only the shared one: the other's pixels go before
  // the new scene reads its own.
  draw(shared.get(), 1);
  EXPECT_FALSE(pixels_of(*left).decoded());
  EXPECT_TRUE(pixels_of(*shared).decoded());
  // Within a scene, a picture hidden for a frame keeps them.
  draw_until_read(*left, 1);
  draw(shared.get(), 1);
  EXPECT_TRUE(pixels_of(*left).decoded());
}

// A scene left a moment after it started: a picture it was still reading is not kept once read.
TEST_F(CpuRendererPictures, AReadingUnderWayWhenItsSceneGoesIsNotKept) {
  auto left = picture();
  gate_open_ = false;
  draw(left.get(), 0);
  draw(nullptr, 1);
  // The worker skips it, or finishes the read it had begun.
  gate_open_ = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(pixels_of(*left).ready()) << "the pixels read for the scene left are held";
  const int before = reads_;
  draw_until_read(*left, 1);
  EXPECT_EQ(reads_, before + 1) << "shown again, it is read again";
}

TEST_F(CpuRendererPictures, PixelsLetGoOnScreenComeBackAtOnceUnlessTheyWereAwayLong) {
  auto tex = picture();
  draw_until_read(*tex);
  engine::cpu::CpuPicture& p = pixels_of(*tex);
  ASSERT_TRUE(p.release());
  EXPECT_NE(p.image(), nullptr) << "read there and then";
  EXPECT_EQ(reads_, 2);
  ASSERT_TRUE(p.release());
  for (int i = 0; i < 60; ++i) draw(nullptr);
  gate_open_ = false;
  EXPECT_EQ(p.image(), nullptr) << "away long, it is read on the worker";
  gate_open_ = true;
  draw_until_read(*tex);
  EXPECT_EQ(reads_, 3);
}

TEST_F(CpuRendererPictures, APictureOutlivesItsRenderer) {
  auto tex = picture();
  draw_until_read(*tex);
  renderer_.reset();
  EXPECT_TRUE(pixels_of(*tex).decoded());
  tex.reset();  // its deleter finds the renderer gone
}

}  // namespace

namespace {

// A big picture first shown whole, then only small (a scene's picture that the next one
// shows as a preview), is read again small once it has been so for a while.
TEST(CpuPictureSizes, ABigPictureShownOnlySmallForAWhileIsReadAgainSmall) {
  constexpr int kBig = 1024;
  std::vector<int> reads;  // the shrink of each read
  engine::cpu::CpuPicture p(kBig, kBig, [&](int shrink, std::string&) {
    reads.push_back(shrink);
    return SDL_CreateRGBSurfaceWithFormat(0, kBig / shrink, kBig / shrink, 32, SDL_PIXELFORMAT_ARGB8888);
  });
  ASSERT_NE(p.image(1), nullptr);
  p.end_frame();
  // Shown small now and then, between frames shown whole, it stays whole.
  for (int i = 0; i < 100; ++i) {
    ASSERT_NE(p.image(i % 10 ? 8 : 1), nullptr);
    p.end_frame();
  }
  EXPECT_EQ(reads, std::vector<int>{1});
  for (int i = 0; i < 40; ++i) {
    ASSERT_NE(p.image(8), nullptr);
    p.end_frame();
  }
  EXPECT_EQ(reads, (std::vector<int>{1, 8}));
  EXPECT_EQ(pixman_image_get_width(p.image(8)), kBig / 8);
  // Wanted whole again, it is read whole.
  ASSERT_NE(p.image(1), nullptr);
  EXPECT_EQ(reads, (std::vector<int>{1, 8, 1}));
  EXPECT_EQ(pixman_image_get_width(p.image(1)), kBig);
}

// A big picture growing on screen from nothing is read whole as soon as it is
// asked sharper, not once for each size on its way up; settled smaller, it is read again so.
TEST(CpuPictureSizes, ABigPictureGrowingOnScreenIsReadWholeOnceItIsAskedSharper) {
  constexpr int kBig = 1024;
  std::vector<int> reads;
  engine::cpu::CpuPicture p(kBig, kBig, [&](int shrink, std::string&) {
    reads.push_back(shrink);
    return SDL_CreateRGBSurfaceWithFormat(0, kBig / shrink, kBig / shrink, 32, SDL_PIXELFORMAT_ARGB8888);
  });
  for (int shrink : {8, 8, 8, 4, 4, 2, 2, 1, 1}) {
    ASSERT_NE(p.image(shrink), nullptr);
    p.end_frame();
  }
  EXPECT_EQ(reads, (std::vector<int>{8, 1}));
  EXPECT_EQ(pixman_image_get_width(p.image(1)), kBig);
  p.end_frame();
  for (int i = 0; i < 40; ++i) {
    ASSERT_NE(p.image(2), nullptr);
    p.end_frame();
  }
  EXPECT_EQ(reads, (std::vector<int>{8, 1, 2}));
  // Long shown small, a sharper need is read at that size only.
  for (int i = 0; i < 40; ++i) {
    ASSERT_NE(p.image(2), nullptr);
    p.end_frame();
  }
  ASSERT_NE(p.image(1), nullptr);
  EXPECT_EQ(reads, (std::vector<int>{8, 1, 2, 1}));
  for (int i = 0; i < 40; ++i) {
    ASSERT_NE(p.image(4), nullptr);
    p.end_frame();
  }
  ASSERT_NE(p.image(4), nullptr);
  p.end_frame();
  for (int i = 0; i < 40; ++i) {
    ASSERT_NE(p.image(4), nullptr);
    p.end_frame();
  }
  ASSERT_NE(p.image(2), nullptr);
  EXPECT_EQ(reads, (std::vector<int>{8, 1, 2, 1, 4, 2}));
}

}  // namespace
