// Moving items placed at whole-pixel steps from where their move began: within half a pixel
// of where they are, exactly where they stop, and never for anything but a plain move.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/cpu/whole_pixel_moves.h"

namespace {

using engine::Vertex;
using engine::cpu::WholePixelMoves;
using Quad = std::array<Vertex, 4>;

Quad box(float x, float y, float w, float h, float u1 = 1) {
  return {Vertex{x, y, 0, 0}, Vertex{x + w, y, u1, 0}, Vertex{x + w, y + h, u1, 1}, Vertex{x, y + h, 0, 1}};
}

constexpr std::uintptr_t kPicture = 7;

WholePixelMoves::Placed one(WholePixelMoves& moves, const Quad& q, std::uintptr_t picture = kPicture) {
  moves.begin(1);
  return moves.place(0, picture, q);
}

TEST(WholePixelMoves, AMoveGoesInWholePixelsFromWhereItBeganAndLandsWhereItStops) {
  WholePixelMoves moves;
  const Quad start = box(10.3f, 20.6f, 50.5f, 40);
  one(moves, start);
  one(moves, start);
  // Dropping into place at 4.37 pixels a frame, then staying.
  Quad at = start;
  for (int f = 1; f <= 12; ++f) {
    at = box(10.3f, 20.6f + 4.37f * static_cast<float>(f), 50.5f, 40);
    const WholePixelMoves::Placed p = one(moves, at);
    EXPECT_EQ(p.steps, f);
    EXPECT_EQ(p.dx, 0);
    EXPECT_EQ(p.dy, static_cast<int>(std::lround(4.37 * f)));
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(p.from[i].y, start[i].y);
      EXPECT_FLOAT_EQ(p.quad[i].x, start[i].x);
      EXPECT_NEAR(p.quad[i].y, start[i].y + static_cast<float>(p.dy), 1e-4);
      EXPECT_LE(std::abs(p.quad[i].y - at[i].y), 0.5f + 1e-4f);
      EXPECT_EQ(p.quad[i].u, at[i].u);
    }
  }
  const WholePixelMoves::Placed landed = one(moves, at);
  EXPECT_EQ(landed.steps, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(landed.quad[i].x, at[i].x);
    EXPECT_EQ(landed.quad[i].y, at[i].y);
  }
  // The next move starts from there.
  const WholePixelMoves::Placed again = one(moves, box(at[0].x - 2.2f, at[0].y, 50.5f, 40));
  EXPECT_EQ(again.steps, 1);
  EXPECT_EQ(again.dx, -2);
  EXPECT_EQ(again.from[0].x, at[0].x);
}

TEST(WholePixelMoves, AnythingButAPlainMoveIsDrawnWhereItIs) {
  struct Case {
    const char* what;
    Quad next;
    std::uintptr_t picture;
    std::size_t count;  // items in the next frame
  };
  const Quad start = box(10.3f, 20.6f, 50, 40);
  const Quad turned{Vertex{12, 18, 0, 0}, Vertex{60, 24, 1, 0}, Vertex{55, 64, 1, 1}, Vertex{8, 58, 0, 1}};
  const Case cases[] = {
      {"resized", box(13.3f, 20.6f, 52, 40), kPicture, 1},
      {"turned", turned, kPicture, 1},
      {"other texels", box(13.3f, 20.6f, 50, 40, 0.5f), kPicture, 1},
      {"another picture", box(13.3f, 20.6f, 50, 40), kPicture + 1, 1},
      {"a flat quad", box(13.3f, 20.6f, 50, 40), 0, 1},
      {"items came", box(13.3f, 20.6f, 50, 40), kPicture, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WholePixelMoves moves;
    moves.begin(1);
    moves.place(0, c.picture == 0 ? 0 : kPicture, start);
    moves.begin(c.count);
    const WholePixelMoves::Placed p = moves.place(0, c.picture, c.next);
    EXPECT_EQ(p.steps, 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(p.quad[i].x, c.next[i].x);
      EXPECT_EQ(p.quad[i].y, c.next[i].y);
    }
  }
}

}  // namespace
