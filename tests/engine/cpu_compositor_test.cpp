// The CPU renderer's compositor: drawing only what changed must give the picture a full
// redraw gives, and the region it reports must hold every pixel it touched.
#include <SDL.h>
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/pixel_memory.h"
#include "engine/render/cpu/compositor.h"
#include "engine/render/cpu/cpu_picture.h"
#include "engine/render/cpu/whole_pixel_moves.h"
#include "engine/render/decode_worker.h"
#include "engine/render/placement.h"

namespace {

using engine::Color;
using engine::DrawItem;
using engine::DrawList;
using engine::Texture;
using engine::TexturePtr;
using engine::Vertex;
using engine::ViewRect;

// A picture of straight-alpha pixels made by `shade(x, y)`, as the backend hands them over.
template <class F>
TexturePtr picture(int w, int h, F shade) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<std::uint32_t*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x] = shade(x, y);
  auto tex = std::make_shared<Texture>();
  tex->width = w;
  tex->height = h;
  tex->native = std::shared_ptr<void>(new engine::cpu::CpuPicture(s),
                                      [](void* p) { delete static_cast<engine::cpu::CpuPicture*>(p); });
  SDL_FreeSurface(s);
  return tex;
}

// A picture read by `source` once first drawn (on `worker`, or there and then), as the
// backend makes one from a file.
TexturePtr read_picture(int w, int h, engine::SurfaceSource source,
                        std::shared_ptr<engine::DecodeWorker> worker = nullptr) {
  auto tex = std::make_shared<Texture>();
  tex->width = w;
  tex->height = h;
  tex->native = std::shared_ptr<void>(new engine::cpu::CpuPicture(w, h, std::move(source), std::move(worker)),
                                      [](void* p) { delete static_cast<engine::cpu::CpuPicture*>(p); });
  return tex;
}
engine::cpu::CpuPicture& pixels_of(const TexturePtr& t) { return *static_cast<engine::cpu::CpuPicture*>(t->native.get()); }

// A soft round spot, opaque in the middle and clear at the corners.
TexturePtr spot(int size, std::uint32_t rgb) {
  return picture(size, size, [=](int x, int y) {
    float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
    float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * 2.2f, 0.0f, 1.0f);
    return static_cast<std::uint32_t>(a * 255) << 24 | rgb;
  });
}

// An opaque picture with detail in every pixel, so that any misplaced sample shows.
TexturePtr checker(int w, int h) {
  return picture(w, h, [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x * 37 % 256) << 16 |
           static_cast<std::uint32_t>(y * 53 % 256) << 8 | static_cast<std::uint32_t>(((x / 4 + y / 4) % 2) * 200);
  });
}

// Text-like: white marks on clear, as the text renderer makes them.
TexturePtr label(int w, int seed) {
  return picture(w, 20, [=](int x, int y) {
    bool ink = ((x * 7 + y * 3 + seed) % 11) < 4 && y > 3 && y < 16;
    return ink ? 0xFFFFFFFFu : 0x00FFFFFFu;
  });
}

// A frame round a picture: an opaque border with soft dots inside, clear elsewhere, as
// the menu's frame round the view is.
TexturePtr frame_picture(int size) {
  return picture(size, size, [=](int x, int y) {
    const int edge = std::min({x, y, size - 1 - x, size - 1 - y});
    if (edge < size / 16) return 0xFF2060A0u;
    const bool dot = x % 37 < 3 && y % 41 < 3 && (x / 37 + y / 41) % 3 == 0;
    return dot ? 0x80FFFFFFu : 0x00FFFFFFu;
  });
}

struct Item {
  TexturePtr texture;  // none: flat
  float x = 0, y = 0, w = 10, h = 10, angle = 0;
  Color color{1, 1, 1, 1};
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  bool moving = false;  // changes often; the others change rarely
  bool gliding = false;  // a moving item that only moves, as items fly in, now and then pausing
};

DrawItem to_draw(const Item& it) {
  DrawItem d;
  d.texture = it.texture.get();
  d.color = it.color;
  float c = std::cos(it.angle), s = std::sin(it.angle);
  float hw = it.w / 2, hh = it.h / 2;
  const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  const float uv[4][2] = {{it.u0, it.v0}, {it.u1, it.v0}, {it.u1, it.v1}, {it.u0, it.v1}};
  for (int k = 0; k < 4; ++k)
    d.quad[k] = Vertex{it.x + corners[k][0] * c - corners[k][1] * s, it.y + corners[k][0] * s + corners[k][1] * c,
                       uv[k][0], uv[k][1]};
  return d;
}

struct Target {
  std::vector<std::uint32_t> px;
  pixman_image_t* image = nullptr;
  int w = 0, h = 0;
  Target(int w_, int h_) : px(static_cast<std::size_t>(w_) * h_, 0x12345678u), w(w_), h(h_) {
    image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, px.data(), w * 4);
  }
  ~Target() { pixman_image_unref(image); }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFFu; }
};

// The list as the compositor places it, given the same frames: items moving without turning
// or resizing go in whole pixels from where their move began.
DrawList placed(engine::cpu::WholePixelMoves& moves, const DrawList& list) {
  DrawList out = list;
  moves.begin(out.items.size());
  for (std::size_t i = 0; i < out.items.size(); ++i)
    out.items[i].quad = moves.place(i, reinterpret_cast<std::uintptr_t>(out.items[i].texture), out.items[i].quad).quad;
  return out;
}

int channel_gap(std::uint32_t a, std::uint32_t b) {
  int gap = 0;
  for (int shift : {0, 8, 16})
    gap = std::max(gap, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return gap;
}

class RandomFrames {
 public:
  explicit RandomFrames(unsigned seed) : rng_(seed) {
    pictures_ = {checker(64, 48), spot(40, 0x30C0FF), spot(96, 0xFFA020), checker(300, 200), label(60, 1),
                 frame_picture(200)};
    for (int i = 0; i < 14; ++i) items_.push_back(make_item(i < 4));
    // A backdrop under everything, as scenes have.
    Item back;
    back.texture = pictures_[3];
    back.x = view_.w / 2.0f;
    back.y = view_.h / 2.0f;
    back.w = static_cast<float>(view_.w);
    back.h = static_cast<float>(view_.h);
    items_.insert(items_.begin(), back);
    // A frame round the view, big enough to be kept in parts.
    Item frame = back;
    frame.texture = pictures_[5];
    items_.insert(items_.begin() + 1, frame);
  }

  DrawList list() const {
    DrawList l;
    l.clear_color = clear_;
    for (const Item& it : items_) l.items.push_back(to_draw(it));
    return l;
  }
  const ViewRect& view() const { return view_; }
  int width() const { return tw_; }
  int height() const { return th_; }

  // Only the `k`-th item from the bottom changes (as a lone animation does): the
  // compositor then keeps what lies below it.
  void step_one(std::size_t k) {
    Item& it = items_[std::min(k, items_.size() - 1)];
    it.gliding ? glide(it) : change(it);
  }
  // Items at several heights fade in place together, as the menu's rings blink between
  // still items; now and then one of them moves instead.
  void step_blinking(const std::vector<std::size_t>& ks) {
    for (std::size_t k : ks) {
      Item& it = items_[std::min(k, items_.size() - 1)];
      if (chance(0.1))
        change(it);
      else
        it.color.a = std::fmod(it.color.a + 0.07f, 1.0f);
    }
  }
  std::size_t size() const { return items_.size(); }
  std::size_t pick_item() { return pick(items_.size()); }

  // One frame's worth of change: moving items always, the others now and then.
  void step() {
    for (Item& it : items_)
      if (it.gliding)
        glide(it);
      else if (it.moving || chance(0.04))
        change(it);
    if (chance(0.08) && items_.size() < 30) {
      std::size_t at = 1 + pick(items_.size());
      items_.insert(items_.begin() + static_cast<long>(std::min(at, items_.size())), make_item(chance(0.3)));
    }
    if (chance(0.08) && items_.size() > 3)
      items_.erase(items_.begin() + 1 + static_cast<long>(pick(items_.size() - 1)));
    if (chance(0.05)) {
      // The text of a label changes: a new picture.
      for (Item& it : items_)
        if (it.texture && it.texture->width == 60 && chance(0.5)) it.texture = label(60, static_cast<int>(pick(100)));
    }
    if (chance(0.03)) resize();
    if (chance(0.01)) clear_ = {uniform(0, 1), uniform(0, 1), uniform(0, 1), 1};
  }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  Item make_item(bool moving) {
    Item it;
    it.moving = moving;
    std::size_t k = pick(pictures_.size() + 1);
    if (k < pictures_.size() && k != 3) it.texture = pictures_[k];
    it.x = uniform(-20, static_cast<float>(view_.w) + 20);
    it.y = uniform(-20, static_cast<float>(view_.h) + 20);
    it.w = uniform(4, 120);
    it.h = uniform(4, 120);
    if (chance(0.3)) it.angle = uniform(0, 6.28f);
    if (chance(0.3)) it.color = {uniform(0, 1), uniform(0, 1), uniform(0, 1), uniform(0, 1)};
    if (chance(0.2)) {
      // Part of a sheet, possibly flipped.
      it.u0 = 0.25f, it.u1 = 0.75f, it.v0 = 0.5f, it.v1 = 0;
    }
    if (chance(0.2)) {
      // Shown one texel to a pixel at a whole position.
      if (it.texture) it.w = static_cast<float>(it.texture->width), it.h = static_cast<float>(it.texture->height);
      it.x = std::round(it.x) + (static_cast<int>(it.w) % 2) * 0.5f;
      it.y = std::round(it.y) + (static_cast<int>(it.h) % 2) * 0.5f;
      it.angle = 0;
      it.u0 = it.v0 = 0, it.u1 = it.v1 = 1;
    }
    it.gliding = moving && chance(0.5);
    return it;
  }

  // Fast or by less than a pixel, or not at all for a frame.
  void glide(Item& it) {
    if (chance(0.1)) return;
    const float reach = chance(0.3) ? 0.7f : 9.0f;
    it.x += uniform(-reach, reach);
    it.y += uniform(-reach, reach);
  }

  void change(Item& it) {
    switch (pick(6)) {
      case 0:  // move
        it.x += uniform(-15, 15);
        it.y += uniform(-15, 15);
        break;
      case 1:  // scale
        it.w = std::max(1.0f, it.w * uniform(0.8f, 1.25f));
        it.h = std::max(1.0f, it.h * uniform(0.8f, 1.25f));
        break;
      case 2:  // rotate
        it.angle += uniform(-0.3f, 0.3f);
        break;
      case 3:  // fade
        it.color.a = std::clamp(it.color.a + uniform(-0.3f, 0.3f), 0.0f, 1.0f);
        break;
      case 4:  // vanish and come back
        it.color.a = it.color.a > 0 ? 0 : 1;
        break;
      default:  // tint
        it.color = {uniform(0, 1), uniform(0, 1), uniform(0, 1), it.color.a};
        break;
    }
  }

  void resize() {
    static const int sizes[][2] = {{200, 320}, {320, 320}, {480, 300}, {260, 400}};
    const auto& s = sizes[pick(4)];
    tw_ = s[0];
    th_ = s[1];
    view_ = engine::place_view(tw_, th_);
  }

  std::mt19937 rng_;
  std::vector<TexturePtr> pictures_;
  std::vector<Item> items_;
  int tw_ = 320, th_ = 320;
  ViewRect view_ = engine::place_view(320, 320);
  Color clear_{0.1f, 0.1f, 0.3f, 1};
};

// Every pixel the compositor changed lies in the region it reports, and the picture
// equals a full redraw by a compositor that has seen no earlier frame.
enum class Pattern { busy, lone, blinking };

void check_sequence(unsigned seed, int frames, Pattern pattern = Pattern::busy) {
  const bool lone = pattern == Pattern::lone;
  RandomFrames scene(seed);
  engine::cpu::Compositor kept;
  engine::cpu::WholePixelMoves moves;
  std::unique_ptr<Target> target;
  std::vector<std::uint32_t> before;
  int compared = 0;
  std::size_t lone_item = 1;
  std::vector<std::size_t> blinking;
  for (int f = 0; f < frames; ++f) {
    // Stretches where one item alone changes, each at its own height in the stack,
    // after some busy frames; every other stretch goes on higher up straight away, so
    // that what is kept below grows.
    const bool higher = (f / 30) % 2 == 1;
    if (lone && f % 30 == (higher ? 0 : 8))
      lone_item = higher ? std::min(lone_item + 1 + scene.pick_item() / 2, scene.size() - 1) : scene.pick_item();
    if (pattern == Pattern::blinking && f % 40 == 0) {
      // A new set of blinking items every so often, with a busy frame between.
      blinking.clear();
      for (int k = 0; k < 3; ++k) blinking.push_back(1 + scene.pick_item() % (scene.size() - 1));
    }
    if (pattern == Pattern::blinking && f % 40 != 0)
      scene.step_blinking(blinking);
    else if (lone && (higher || f % 30 >= 8) && f > 0)
      scene.step_one(lone_item);
    else if (f > 0)
      scene.step();
    // Steady stretches let the compositor keep copies and layers.
    if (pattern == Pattern::busy && f % 40 >= 25)
      for (int k = 0; k < 3; ++k) scene.step();
    bool fresh = !target || target->w != scene.width() || target->h != scene.height();
    if (fresh) target = std::make_unique<Target>(scene.width(), scene.height());
    before = target->px;
    DrawList list = scene.list();
    const pixman_region32_t& damage = kept.draw(target->image, list, scene.view(), false);

    Target full(scene.width(), scene.height());
    engine::cpu::Compositor once;
    once.draw(full.image, placed(moves, list), scene.view(), true);

    // Filtering through a kept copy may round a little differently from filtering afresh.
    constexpr int kTolerance = 8;
    for (int y = 0; y < full.h; ++y)
      for (int x = 0; x < full.w; ++x) {
        std::uint32_t got = target->at(x, y);
        if (channel_gap(got, full.at(x, y)) > kTolerance)
          FAIL() << "seed " << seed << " frame " << f << " pixel " << x << "," << y << std::hex << " damage-only 0x"
                 << got << " full 0x" << full.at(x, y);
        if (!fresh && got != (before[static_cast<std::size_t>(y) * full.w + x] & 0xFFFFFFu) &&
            !pixman_region32_contains_point(&damage, x, y, nullptr))
          FAIL() << "seed " << seed << " frame " << f << ": pixel " << x << "," << y << " changed outside the damage";
      }
    ++compared;
  }
  EXPECT_EQ(compared, frames);
}

TEST(CpuCompositor, DrawingOnlyTheDamageMatchesAFullRedraw) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const std::size_t mapped = engine::pixel_memory::mapped_bytes();
    check_sequence(seed, 90);
    if (HasFatalFailure()) return;
    // Copies, coloured copies and kept layers are all given back with their compositor.
    EXPECT_EQ(engine::pixel_memory::mapped_bytes(), mapped);
  }
}

TEST(CpuCompositor, DrawingOnlyTheDamageMatchesAFullRedrawWhileOneItemChanges) {
  for (unsigned seed : {6u, 7u}) {
    SCOPED_TRACE(seed);
    check_sequence(seed, 120, Pattern::lone);
    if (HasFatalFailure()) return;
  }
}

TEST(CpuCompositor, DrawingOnlyTheDamageMatchesAFullRedrawWhileItemsBlinkAtSeveralHeights) {
  for (unsigned seed : {8u, 9u, 10u}) {
    SCOPED_TRACE(seed);
    const std::size_t mapped = engine::pixel_memory::mapped_bytes();
    check_sequence(seed, 160, Pattern::blinking);
    if (HasFatalFailure()) return;
    EXPECT_EQ(engine::pixel_memory::mapped_bytes(), mapped);
  }
}

TEST(CpuCompositor, ReportsOnlyWhatChanged) {
  auto tex = spot(40, 0xFFFFFF);
  Item a;
  a.texture = tex;
  a.x = 50, a.y = 50, a.w = 40, a.h = 40;
  Item b = a;
  b.x = 200;
  DrawList list;
  list.items = {to_draw(a), to_draw(b)};
  Target t(300, 200);
  engine::cpu::Compositor c;
  ViewRect view{0, 0, 300, 200};
  c.draw(t.image, list, view, false);
  // The same frame again changes nothing; moving one item changes only round it.
  EXPECT_FALSE(pixman_region32_not_empty(&c.draw(t.image, list, view, false)));
  b.x = 210;
  list.items[1] = to_draw(b);
  const pixman_box32_t e = *pixman_region32_extents(&c.draw(t.image, list, view, false));
  EXPECT_GE(e.x1, 170);
  EXPECT_LE(e.x2, 240);
}

// A glow growing under a still picture (the wheel over the menu's glow) changes nothing
// where that picture is opaque: those pixels are not redrawn. Under a translucent one they are.
TEST(CpuCompositor, AChangeUnderAStillOpaqueItemIsNotRedrawnBeneathIt) {
  for (float cover_alpha : {1.0f, 0.8f}) {
    SCOPED_TRACE(cover_alpha);
    Item glow;
    glow.texture = spot(64, 0x40E0FF);
    glow.x = 150, glow.y = 100;
    Item cover;
    cover.texture = checker(128, 128);
    cover.x = 150, cover.y = 100, cover.w = 120, cover.h = 120;
    cover.color.a = cover_alpha;
    const pixman_box32_t inside{90 + 17, 40 + 17, 210 - 17, 160 - 17};
    Target t(300, 200);
    engine::cpu::Compositor c;
    const ViewRect view{0, 0, 300, 200};
    DrawList list;
    list.clear_color = {0.1f, 0.1f, 0.2f, 1};
    for (int f = 0; f < 12; ++f) {
      glow.w = glow.h = f < 3 ? 60.0f : 60.0f + 12.0f * static_cast<float>(f);
      list.items = {to_draw(glow), to_draw(cover)};
      const pixman_region32_t& damage = c.draw(t.image, list, view, false);
      Target full(300, 200);
      engine::cpu::Compositor once;
      once.draw(full.image, list, view, true);
      for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x)
          ASSERT_LE(channel_gap(t.at(x, y), full.at(x, y)), 8) << "frame " << f << " pixel " << x << "," << y;
      if (f < 4) continue;  // the still picture's copy is made once it has stayed
      pixman_box32_t probe = inside;
      const auto where = pixman_region32_contains_rectangle(&damage, &probe);
      if (cover_alpha == 1.0f)
        EXPECT_EQ(where, PIXMAN_REGION_OUT) << "frame " << f;
      else
        EXPECT_EQ(where, PIXMAN_REGION_IN) << "frame " << f;
    }
  }
}

// A still item that is mostly clear, as a frame round the view, is kept only where it
// shows anything, and drawn from those parts as from a whole copy.
TEST(CpuCompositor, KeepsOnlyTheShownPartsOfAStillItem) {
  constexpr int kSide = 400;
  Item frame;
  frame.texture = frame_picture(200);
  frame.x = frame.y = kSide / 2.0f;
  frame.w = frame.h = kSide;
  Target t(kSide, kSide);
  engine::cpu::Compositor c;
  const ViewRect view{0, 0, kSide, kSide};
  DrawList list;
  list.clear_color = {0.2f, 0.1f, 0.3f, 1};
  for (float alpha : {1.0f, 1.0f, 0.6f, 0.3f}) {
    frame.color.a = alpha;
    list.items = {to_draw(frame)};
    c.draw(t.image, list, view, false);
    Target full(kSide, kSide);
    engine::cpu::Compositor once;
    once.draw(full.image, list, view, true);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        ASSERT_LE(channel_gap(t.at(x, y), full.at(x, y)), 8) << "alpha " << alpha << " pixel " << x << "," << y;
  }
  EXPECT_GT(c.copy_bytes(), 0u) << "the still frame is drawn from a copy";
  EXPECT_LT(c.copy_bytes(), static_cast<std::size_t>(kSide) * kSide * 4 * 4 / 10)
      << "its clear middle is not kept";
}

// In a wide window the view stands between bars: the layer kept under a blinking item holds
// pixels for the view alone, and still gives the picture a full redraw gives.
TEST(CpuCompositor, TheKeptLayerOfAWideWindowHoldsTheViewAlone) {
  constexpr int kW = 640, kH = 300;
  const ViewRect view = engine::place_view(kW, kH);
  ASSERT_GT(view.x, 100) << "a view between bars";
  Target t(kW, kH);
  engine::cpu::Compositor c;
  Item back;  // flat pieces: nothing is copied, so what is mapped is the kept layer
  back.x = view.x + view.w / 2.0f, back.y = view.y + view.h / 2.0f;
  back.w = static_cast<float>(view.w), back.h = static_cast<float>(view.h);
  back.color = {0.2f, 0.5f, 0.3f, 1};
  Item band = back;
  band.h = 40;
  band.color = {0.9f, 0.8f, 0.1f, 0.5f};
  Item blink = back;
  blink.w = blink.h = 50;
  blink.color = {1, 1, 1, 1};
  DrawList list;
  const std::size_t mapped = engine::pixel_memory::mapped_bytes();
  std::size_t held = 0;
  for (int f = 0; f < 30; ++f) {
    blink.color.a = 0.2f + 0.025f * static_cast<float>(f);
    list.items = {to_draw(back), to_draw(band), to_draw(blink)};
    c.draw(t.image, list, view, f == 0);
    held = std::max(held, engine::pixel_memory::mapped_bytes() - mapped);
  }
  Target full(kW, kH);
  engine::cpu::Compositor once;
  once.draw(full.image, list, view, true);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_LE(channel_gap(t.at(x, y), full.at(x, y)), 2) << "pixel " << x << "," << y;
  const std::size_t view_bytes = static_cast<std::size_t>(view.w) * view.h * 4;
  EXPECT_GE(held, view_bytes) << "the items under the blinking one are kept";
  EXPECT_LE(held, view_bytes + 8192) << "the bars beside the view are not";
}

// A big item turning and coloured, resampled every frame, goes through the scratch buffers
// a strip of rows at a time: they never hold its whole size beside the pictures.
TEST(CpuCompositor, ABigMovingItemNeedsNoBufferOfItsWholeSize) {
  constexpr int kW = 400, kH = 600;
  Target t(kW, kH);
  engine::cpu::Compositor c;
  const ViewRect view{0, 0, kW, kH};
  Item wheel;
  wheel.texture = checker(300, 300);
  wheel.x = kW / 2.0f, wheel.y = kH / 2.0f;
  wheel.w = wheel.h = 380;
  wheel.color = {0.4f, 0.9f, 1, 0.8f};
  DrawList list;
  for (int f = 0; f < 6; ++f) {
    wheel.angle = 0.1f * static_cast<float>(f);
    list.items = {to_draw(wheel)};
    c.draw(t.image, list, view, f == 0);
    Target full(kW, kH);
    engine::cpu::Compositor once;
    once.draw(full.image, list, view, true);
    for (int y = 0; y < kH; y += 3)
      for (int x = 0; x < kW; x += 3) ASSERT_LE(channel_gap(t.at(x, y), full.at(x, y)), 8) << "frame " << f;
  }
  EXPECT_GT(c.scratch_bytes(), 0u);
  EXPECT_LT(c.scratch_bytes(), static_cast<std::size_t>(380) * 380 * 4 / 2);
}

// A dark tile of a big picture sliding (the picture fifteen's empty slot) is drawn coloured
// where it shows, as a full redraw draws it, without keeping its whole picture coloured.
TEST(CpuCompositor, ASlidingColouredTileOfABigPictureKeepsNoColouredCopyOfItAll) {
  constexpr int kW = 300, kH = 300;
  Target t(kW, kH);
  engine::cpu::Compositor c;
  const ViewRect view{0, 0, kW, kH};
  Item under;
  under.texture = checker(kW, kH);
  under.x = kW / 2.0f, under.y = kH / 2.0f;
  under.w = kW, under.h = kH;
  Item tile;
  tile.texture = checker(1024, 1024);
  tile.u0 = tile.v0 = 0.75f;
  tile.w = tile.h = 80;
  tile.color = {0.1f, 0.1f, 0.15f, 1};
  DrawList list;
  engine::cpu::WholePixelMoves moves;
  for (int f = 0; f < 8; ++f) {
    tile.x = 60.0f + 13.3f * static_cast<float>(f), tile.y = 120;
    list.items = {to_draw(under), to_draw(tile)};
    c.draw(t.image, list, view, f == 0);
    Target full(kW, kH);
    engine::cpu::Compositor once;
    once.draw(full.image, placed(moves, list), view, true);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ASSERT_LE(channel_gap(t.at(x, y), full.at(x, y)), 2) << "frame " << f;
    EXPECT_LT(c.tinted_bytes(), static_cast<std::size_t>(1024) * 1024 * 4) << "frame " << f;
  }
}

// A big picture shown small (a preview of the picture fifteen) holds little: drawn only from
// its copy it keeps those few pixels, so that shown whole later its sharper pixels are read on
// the worker while the small ones stand in, instead of the whole picture there and then.
TEST(CpuCompositor, ABigPictureKeptSmallIsNotLetGoBesideItsCopy) {
  constexpr int kSide = 200, kBig = 1024;
  std::atomic<int> reads{0};
  engine::SurfaceSource source = [&reads](int shrink, std::string&) {
    ++reads;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kBig / shrink, kBig / shrink, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF3080C0u);
    return s;
  };
  TexturePtr tex = read_picture(kBig, kBig, source);
  engine::cpu::CpuPicture* pixels = &pixels_of(tex);
  Item preview;
  preview.texture = tex;
  preview.x = preview.y = 50;
  preview.w = preview.h = 56;
  Target t(kSide, kSide);
  engine::cpu::Compositor c;
  const ViewRect view{0, 0, kSide, kSide};
  DrawList list;
  for (int f = 0; f < 40; ++f) {
    list.items = {to_draw(preview)};
    c.draw(t.image, list, view, f == 0);
  }
  EXPECT_TRUE(pixels->decoded()) << "a picture held small was let go";
  EXPECT_EQ(pixels->held_bytes(), static_cast<std::size_t>(kBig / 8) * (kBig / 8) * 4);
  EXPECT_EQ(reads.load(), 1);
}

// A still item of a picture held small is drawn from the small pixels while the sharper ones
// are read on the worker (a puzzle tile of the picture its menu preview kept small); once
// they arrive it is drawn from them, not from a copy made of the small ones.
TEST(CpuCompositor, AStillItemDrawnWhileSharperPixelsAreReadShowsThemOnceTheyArrive) {
  constexpr int kSide = 300, kBig = 1024;
  // Texel-sized squares: averaged smaller they are grey, sharp they are not.
  engine::SurfaceSource source = [](int shrink, std::string&) {
    const int n = kBig / shrink;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        static_cast<std::uint32_t*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x] =
            shrink > 1 ? 0xFF808080u : ((x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    return s;
  };
  auto worker = std::make_shared<engine::DecodeWorker>();
  TexturePtr tex = read_picture(kBig, kBig, source, worker);
  engine::cpu::CpuPicture* pixels = &pixels_of(tex);
  Target t(kSide, kSide);
  engine::cpu::Compositor c;
  const ViewRect view{0, 0, kSide, kSide};
  DrawList list;
  Item preview;
  preview.texture = tex;
  preview.x = preview.y = 40;
  preview.w = preview.h = 50;
  for (int f = 0; f < 200 && !pixels->decoded(); ++f) {
    list.items = {to_draw(preview)};
    c.draw(t.image, list, view, f == 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(pixels->decoded());
  ASSERT_LT(pixels->held_bytes(), static_cast<std::size_t>(kBig) * kBig * 4);
  // A tile showing a quarter of the picture one texel to a pixel.
  Item tile;
  tile.texture = tex;
  tile.x = tile.y = 150;
  tile.w = tile.h = 256;
  tile.u1 = tile.v1 = 0.25f;
  int frames_after = 0;
  for (int f = 0; f < 400 && frames_after < 5; ++f) {
    list.items = {to_draw(tile)};
    c.draw(t.image, list, view, false);
    if (pixels->held_bytes() == static_cast<std::size_t>(kBig) * kBig * 4) ++frames_after;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(frames_after, 5) << "the sharper pixels never arrived";
  TexturePtr sharp = read_picture(kBig, kBig, source);
  list.items[0].texture = sharp.get();
  Target full(kSide, kSide);
  engine::cpu::Compositor once;
  once.draw(full.image, list, view, true);
  for (int y = 30; y < 270; y += 7)
    for (int x = 30; x < 270; x += 7) ASSERT_LE(channel_gap(t.at(x, y), full.at(x, y)), 8) << x << "," << y;
}

// A still backdrop bigger than the view, under a blinking item: once the kept layer holds it,
// its copy cut to the view is kept instead of its bigger picture, which lets its pixels go.
TEST(CpuCompositor, ABigBackdropInTheKeptLayerIsKeptAsItsSmallerCopy) {
  constexpr int kSide = 300;
  engine::SurfaceSource source = [](int, std::string&) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x)
        static_cast<std::uint32_t*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x] =
            0xFF000000u | static_cast<std::uint32_t>(x * 37 % 256) << 16 | static_cast<std::uint32_t>(y * 53 % 256) << 8;
    return s;
  };
  TexturePtr tex = read_picture(400, 400, source);
  engine::cpu::CpuPicture* pixels = &pixels_of(tex);
  // The full redraws read the same pixels through a picture of their own: what one compositor
  // does with a picture's pixels must not steer the other.
  TexturePtr same = read_picture(400, 400, source);
  Item back;
  back.texture = tex;
  back.x = back.y = kSide / 2.0f;
  back.w = back.h = kSide * 1.25f;  // cropped by the view
  Item blink;
  blink.texture = spot(60, 0xFFFFFF);
  blink.x = blink.y = 100;
  blink.w = blink.h = 60;
  Target t(kSide, kSide);
  engine::cpu::Compositor c;
  const ViewRect view{0, 0, kSide, kSide};
  DrawList list;
  for (int f = 0; f < 80; ++f) {
    blink.color.a = 0.2f + 0.6f * static_cast<float>(f % 10) / 10;
    list.items = {to_draw(back), to_draw(blink)};
    c.draw(t.image, list, view, f == 0);
    Target full(kSide, kSide);
    engine::cpu::Compositor once;
    list.items[0].texture = same.get();
    once.draw(full.image, list, view, true);
    for (int y = 0; y < kSide; y += 2)
      for (int x = 0; x < kSide; x += 2) ASSERT_LE(channel_gap(t.at(x, y), full.at(x, y)), 8) << "frame " << f;
  }
  EXPECT_FALSE(pixels->decoded()) << "the picture is held beside its copy";
  EXPECT_GE(c.copy_bytes(), static_cast<std::size_t>(kSide) * kSide * 4);
}

// A scene load: the next frame shows other pictures. The copies kept for the last
// scene's items are gone before the new scene's pictures are read, so the two never
// take memory at once.
TEST(CpuCompositor, ANewSceneIsReadOnlyOnceTheLastScenesCopiesAreGone) {
  constexpr int kSide = 300;
  Target t(kSide, kSide);
  engine::cpu::Compositor c;
  const ViewRect view{0, 0, kSide, kSide};
  Item old_back;
  old_back.texture = checker(200, 200);
  old_back.x = old_back.y = kSide / 2.0f;
  old_back.w = old_back.h = kSide;
  Item old_spot = old_back;
  old_spot.texture = spot(96, 0xFFA020);
  old_spot.w = old_spot.h = 150;
  DrawList old_scene;
  // Fading in place, the items are drawn from copies from the second frame on.
  for (float alpha : {0.6f, 0.8f, 1.0f}) {
    old_back.color.a = old_spot.color.a = alpha;
    old_scene.items = {to_draw(old_back), to_draw(old_spot)};
    c.draw(t.image, old_scene, view, false);
  }
  ASSERT_GT(c.copy_bytes(), 0u);

  std::vector<std::size_t> kept_while_reading;
  auto read = [&](int w, int h) {
    auto tex = std::make_shared<Texture>();
    tex->width = w;
    tex->height = h;
    engine::SurfaceSource source = [&, w, h](int, std::string&) {
      kept_while_reading.push_back(c.copy_bytes());
      return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    };
    tex->native = std::shared_ptr<void>(new engine::cpu::CpuPicture(w, h, source),
                                        [](void* p) { delete static_cast<engine::cpu::CpuPicture*>(p); });
    return tex;
  };
  Item new_back = old_back;
  new_back.texture = read(160, 160);
  Item new_badge = old_spot;
  new_badge.texture = read(64, 64);
  DrawList new_scene;
  new_scene.items = {to_draw(new_back), to_draw(new_badge)};
  c.draw(t.image, new_scene, view, false);
  ASSERT_EQ(kept_while_reading.size(), 2u) << "both new pictures are read in the first frame";
  for (std::size_t bytes : kept_while_reading) EXPECT_EQ(bytes, 0u) << "bytes of the last scene's copies";
}

// The fault once seen on wide windows: the game must be drawn inside its view, not at
// the window's left edge.
TEST(CpuCompositor, DrawsTheGameInsideItsPlace) {
  for (auto [w, h] : {std::pair{500, 800}, {800, 800}, {1280, 800}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const ViewRect view = engine::place_view(w, h);
    DrawList list;
    list.clear_color = {0, 0, 1, 1};
    DrawItem red;
    red.color = {1, 0, 0, 1};
    red.quad = {Vertex{0, 0, 0, 0}, Vertex{10, 0, 1, 0}, Vertex{10, 10, 1, 1}, Vertex{0, 10, 0, 1}};
    list.items.push_back(red);
    Target t(w, h);
    engine::cpu::Compositor c;
    c.draw(t.image, list, view, false);
    EXPECT_EQ(t.at(view.x + 5, 5), 0xFF0000u);
    EXPECT_EQ(t.at(view.x + 15, 5), 0x0000FFu);
    if (view.x > 0) {
      EXPECT_EQ(t.at(view.x - 1, 5), 0u) << "the bar beside the game is black";
    }
    EXPECT_EQ(t.at(view.x + view.w - 1, h - 1), 0x0000FFu);
  }
}

}  // namespace

namespace {

// Every alpha and channel value, straight, in the given 32-bit format.
SDL_Surface* all_values(Uint32 format) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, format);
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c) {
      Uint32 px = SDL_MapRGBA(s->format, static_cast<Uint8>(c), static_cast<Uint8>(255 - c), static_cast<Uint8>(c / 2),
                              static_cast<Uint8>(a));
      static_cast<std::uint32_t*>(s->pixels)[static_cast<std::size_t>(a) * (s->pitch / 4) + c] = px;
    }
  return s;
}

}  // namespace

// Pictures are premultiplied exactly as SDL does it, whichever byte order they were read
// in, whether converted in their own pixels (read from a file) or copied (text).
TEST(CpuPicture, PremultipliesAsSdlDoes) {
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    SDL_Surface* src = all_values(format);
    std::vector<std::uint32_t> want(256 * 256);
    ASSERT_EQ(SDL_ConvertPixels(256, 256, format, src->pixels, src->pitch, SDL_PIXELFORMAT_ARGB8888, want.data(), 1024),
              0);
    ASSERT_EQ(SDL_PremultiplyAlpha(256, 256, SDL_PIXELFORMAT_ARGB8888, want.data(), 1024, SDL_PIXELFORMAT_ARGB8888,
                                   want.data(), 1024),
              0);
    engine::cpu::CpuPicture copied(src);
    engine::cpu::CpuPicture read(256, 256, [format](int, std::string&) { return all_values(format); });
    for (engine::cpu::CpuPicture* p : {&copied, &read}) {
      pixman_image_t* img = p->image();
      ASSERT_NE(img, nullptr);
      const auto* got = reinterpret_cast<const std::uint32_t*>(pixman_image_get_data(img));
      const int stride = pixman_image_get_stride(img) / 4;
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
          ASSERT_EQ(got[static_cast<std::size_t>(y) * stride + x], want[static_cast<std::size_t>(y) * 256 + x])
              << "pixel " << x << "," << y;
    }
    SDL_FreeSurface(src);
  }
}
