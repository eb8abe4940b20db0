// The menu's texts and buttons stay on top of its ornaments and readable, read from the draw list.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/backend/sdl/png_file.h"
#include "shell/start_main.h"
#include "tests/support/drawn.h"
#include "tests/support/harness.h"

using namespace engine;

namespace {

bool intersects(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool covers(const Rect& outer, const Rect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
         outer.y + outer.h >= inner.y + inner.h;
}

// The index of the one item drawn with this label.
std::size_t index_of(const std::vector<DrawItem>& items, std::string_view label) {
  std::size_t found = items.size();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].label == label) {
      EXPECT_EQ(found, items.size()) << "two items named " << label;
      found = i;
    }
  EXPECT_LT(found, items.size()) << "nothing drawn named " << label;
  return found;
}

// The first row below the panel's top border that is drawn in the accent colour across the
// middle of the panel picture: the line under its header, as a fraction of the picture's height.
float header_line(const char* relative) {
  std::string error;
  SDL_Surface* loaded = read_png(assets::root() / relative, error);
  if (!loaded) return -1;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return -1;
  float found = -1;
  auto bright_green = [&](int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return p[1] > 200 && p[3] > 200;
  };
  // Rows: above the border, in the border, then the header down to its line.
  int stage = 0;
  for (int y = 0; y < s->h / 2 && found < 0; ++y) {
    bool line = bright_green(s->w / 2, y) && bright_green(s->w / 3, y) && bright_green(2 * s->w / 3, y);
    if (stage == 0 && line)
      stage = 1;
    else if (stage == 1 && !line)
      stage = 2;
    else if (stage == 2 && line)
      found = static_cast<float>(y) / static_cast<float>(s->h);
  }
  SDL_FreeSurface(s);
  return found;
}

}  // namespace

TEST(MenuLayers, TextsAndButtonsLieOverTheOrnamentsAndTheRecordsHeadingClearsItsLine) {
  const float line = header_line("sprites/menu/leaderboard_panel.png");
  ASSERT_GT(line, 0.05f) << "no header line found in the panel picture";
  struct Shape {
    int w, h;
  };
  for (Shape shape : {Shape{450, 720}, Shape{720, 1280}, Shape{800, 800}, Shape{1280, 1024}, Shape{600, 1400}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    Harness h({.width = shape.w, .height = shape.h});
    h.start_at("Main");
    // The opening has ended and the records panel is fully shown.
    h.step_seconds(4);
    C_StartMain::Instance->f_ButtonsClick(C_Enums::ButtonType::leaderbord);
    h.step_seconds(1.5);
    const std::vector<DrawItem>& items = h.backend().last_frame().items;

    // What must stay readable: every text, and the plates of the two world buttons.
    std::vector<std::size_t> on_top;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].kind == DrawKind::Text) on_top.push_back(i);
    for (const char* button : {"Records", "Stackory"}) {
      const std::size_t label = index_of(items, button);
      ASSERT_LT(label, items.size());
      for (std::size_t p = 0; p < items.size(); ++p)
        if (items[p].label == "rounded_rect" && items[p].kind == DrawKind::Sprite &&
            covers(drawn_bounds(items[p]), drawn_bounds(items[label])))
          on_top.push_back(p);
    }
    ASSERT_GE(on_top.size(), 12u);
    for (const char* ornament : {"Frame", "stars", "leaderboard_panel"}) {
      bool seen = false;
      for (std::size_t o = 0; o < items.size(); ++o) {
        if (items[o].label != ornament) continue;
        seen = true;
        for (std::size_t t : on_top)
          if (intersects(drawn_bounds(items[o]), drawn_bounds(items[t])))
            EXPECT_GT(t, o) << items[t].label << " is drawn under " << ornament;
      }
      EXPECT_TRUE(seen) << "nothing drawn named " << ornament;
    }

    // The stars do not shine through behind the total score: a backing covers its letters.
    const std::size_t stars = index_of(items, "stars"), score = index_of(items, "Total score: 0");
    ASSERT_LT(score, items.size());
    bool backed = false;
    // The frame's clear middle covers everything and hides nothing.
    for (std::size_t b = stars + 1; b < score; ++b)
      backed = backed || (items[b].label != "Frame" && covers(drawn_bounds(items[b]), drawn_bounds(items[score])) &&
                          items[b].color.a >= 0.6f);
    EXPECT_TRUE(backed) << "nothing between the stars and the total score covers its text";

    // The line under the panel's header runs clear of the heading's letters.
    const std::size_t panel = index_of(items, "leaderboard_panel"), heading = index_of(items, "Your records");
    ASSERT_LT(heading, items.size());
    const Rect p = drawn_bounds(items[panel]), t = drawn_bounds(items[heading]);
    const float line_y = p.y + line * p.h;
    EXPECT_TRUE(line_y < t.y || line_y > t.y + t.h)
        << "the header line at " << line_y << " runs through the heading, " << t.y << " to " << t.y + t.h;
    EXPECT_GT(t.y, p.y) << "the heading stays inside the panel";
  }
}

// The frame round the view is drawn as its four edge pieces: together they make the frame's
// whole rectangle round the view, meeting without a gap or an overlap, each at the same
// texels a pixel, so that nothing tells them from one picture.
TEST(MenuLayers, TheFrameIsItsFourEdgesMeetingWithoutAGap) {
  for (auto [w, h] : {std::pair{450, 900}, std::pair{720, 1280}, std::pair{1280, 800}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Harness harness({.width = w, .height = h});
    harness.start_at("Main");
    harness.step_seconds(5);  // the opening has ended: the frame is fully shown
    std::vector<Rect> pieces;
    std::vector<const Texture*> pictures;
    for (const DrawItem& d : harness.backend().last_frame().items)
      if (d.label == "Frame") {
        ASSERT_NE(d.texture, nullptr) << "a piece drawn without its picture";
        pieces.push_back(drawn_bounds(d));
        pictures.push_back(d.texture);
      }
    ASSERT_EQ(pieces.size(), 4u);
    // In the order top, bottom, left, right.
    const Rect &top = pieces[0], &bottom = pieces[1], &left = pieces[2], &right = pieces[3];
    EXPECT_EQ(pictures[0]->width, 800);
    EXPECT_EQ(pictures[0]->height + pictures[1]->height + pictures[2]->height, 1280);
    EXPECT_EQ(pictures[2]->height, pictures[3]->height);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(pieces[i].w / static_cast<float>(pictures[i]->width), top.w / 800.0f, 1e-4f) << "piece " << i;
      EXPECT_NEAR(pieces[i].h / static_cast<float>(pictures[i]->height),
                  top.h / static_cast<float>(pictures[0]->height), 1e-4f)
          << "piece " << i;
    }
    constexpr float kPx = 1e-3f;
    EXPECT_NEAR(top.x, bottom.x, kPx);
    EXPECT_NEAR(top.w, bottom.w, kPx);
    EXPECT_NEAR(left.x, top.x, kPx);
    EXPECT_NEAR(right.x + right.w, top.x + top.w, kPx);
    for (const Rect* side : {&left, &right}) {
      EXPECT_NEAR(side->y, top.y + top.h, kPx) << "a side does not meet the top piece";
      EXPECT_NEAR(side->y + side->h, bottom.y, kPx) << "a side does not meet the bottom piece";
    }
  }
}
