// Text laid out and drawn with the shipped font: lines, wrapping, surface size, missing glyphs.
#include "engine/backend/sdl/font_face.h"

#include <SDL.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/text_fonts.h"
#include "engine/platform/assets.h"

using namespace engine;

namespace {

constexpr int kPixels = 20;

class FontFaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    std::string error;
    face_ = FontFace::open(library_, assets::font(false), kPixels, error);
    ASSERT_NE(face_, nullptr) << error;
  }
  void TearDown() override {
    face_.reset();
    FT_Done_FreeType(library_);
  }
  std::uint8_t alpha(SDL_Surface* s, int x, int y) {
    return static_cast<std::uint8_t>(
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch)[x] >> 24);
  }
  bool row_has_ink(SDL_Surface* s, int y) {
    for (int x = 0; x < s->w; ++x)
      if (alpha(s, x, y)) return true;
    return false;
  }

  FT_Library library_ = nullptr;
  std::unique_ptr<FontFace> face_;
};

}  // namespace

TEST_F(FontFaceTest, LinesBreakAtNewlinesAndWrapAtSpacesWithinTheWidth) {
  // Wrap widths are given as the width of a text, so the table holds whatever the font's metrics.
  struct Case {
    std::u32string text;
    std::u32string width_of;  // empty: no wrapping
    int narrower;             // pixels taken off that width
    std::vector<std::u32string> lines;
  };
  const std::vector<Case> cases = {
      {U"one two three", U"", 0, {U"one two three"}},
      {U"one\ntwo", U"", 0, {U"one", U"two"}},
      {U"one\r\ntwo", U"", 0, {U"one", U"two"}},
      {U"x\n\ny", U"", 0, {U"x", U"", U"y"}},
      {U"one\n", U"", 0, {U"one", U""}},
      {U"", U"", 0, {U""}},
      {U"", U"one", 0, {U""}},
      {U"one two three", U"one two three", 0, {U"one two three"}},
      {U"one two three", U"one two", 0, {U"one two", U"three"}},
      {U"one two three", U"one two", 1, {U"one", U"two", U"three"}},
      {U"one   two", U"one", 0, {U"one", U"two"}},
      {U"one   two", U"one  ", 0, {U"one", U"two"}},
      {U"one two\nthree four", U"three", 0, {U"one", U"two", U"three", U"four"}},
      // A word wider than the width breaks where it must, and at least one character a line.
      {U"mmmmmmmmmm", U"mmmm", 0, {U"mmmm", U"mmmm", U"mm"}},
      {U"a mmmmmm b", U"mmm", 0, {U"a", U"mmm", U"mmm", U"b"}},
      {U"mm", U"m", 2, {U"m", U"m"}},
  };
  for (const Case& c : cases) {
    int wrap = c.width_of.empty() ? 0 : face_->width(c.width_of) - c.narrower;
    SCOPED_TRACE("case \"" + std::string(c.text.begin(), c.text.end()) + "\" wrapped at " + std::to_string(wrap));
    std::vector<std::u32string> lines = face_->lines(c.text, wrap);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(FontFaceTest, TheSurfaceIsTheWidestLineByOneLineHeightPerLine) {
  struct Case {
    std::string text;
    int wrap;
    int lines;
  };
  const int word = face_->width(U"quarry");
  const std::vector<Case> cases = {
      {"Quarry", 0, 1},          {"Curent Step :12", 0, 1}, {"a\nlonger line\nb", 0, 3},
      {"mind quarry", word, 2},  {"x\n\ny", 0, 3},          {" ", 0, 1},
      {"喜欢这款游戏吗？", 0, 1},  // missing from the main font: boxes, still a line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    SDL_Surface* s = face_->render(c.text, c.wrap, error);
    ASSERT_NE(s, nullptr) << error;
    int widest = 0;
    for (const std::u32string& line : face_->lines(decode_utf8(c.text), c.wrap))
      widest = std::max(widest, face_->width(line));
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(s->w, widest);
    EXPECT_EQ(s->h, c.lines * face_->line_height());
    if (c.wrap > 0) {
      EXPECT_LE(s->w, c.wrap);
    }
    // White throughout: only the alpha carries the glyphs.
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        ASSERT_EQ(reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] & 0xFFFFFFu, 0xFFFFFFu);
    SDL_FreeSurface(s);
  }
  EXPECT_GE(face_->line_height(), kPixels);
  EXPECT_LT(face_->line_height(), 2 * kPixels);
}

TEST_F(FontFaceTest, EachLineIsDrawnInItsOwnBandAndKerningTightensPairs) {
  std::string error;
  SDL_Surface* s = face_->render("x\n\ny", 0, error);
  ASSERT_NE(s, nullptr) << error;
  const int lh = face_->line_height();
  auto band_has_ink = [&](int band) {
    for (int y = band * lh; y < (band + 1) * lh; ++y)
      if (row_has_ink(s, y)) return true;
    return false;
  };
  EXPECT_TRUE(band_has_ink(0));
  EXPECT_FALSE(band_has_ink(1));
  EXPECT_TRUE(band_has_ink(2));
  // Coverage reaches full strength inside a stroke, not merely a faint smear.
  std::uint8_t strongest = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) strongest = std::max(strongest, alpha(s, x, y));
  EXPECT_EQ(strongest, 255);
  SDL_FreeSurface(s);
  EXPECT_LT(face_->width(U"AV"), face_->width(U"A") + face_->width(U"V"));
}

TEST_F(FontFaceTest, AMissingCharacterDrawsAsTheFontsBox) {
  EXPECT_TRUE(face_->has_glyph(U'a'));
  EXPECT_FALSE(face_->has_glyph(U'\U0010FFFD'));
  std::string error;
  SDL_Surface* box = face_->render("\U0010FFFD", 0, error);
  SDL_Surface* other = face_->render("\U0010FFFC", 0, error);
  ASSERT_NE(box, nullptr) << error;
  ASSERT_NE(other, nullptr) << error;
  // Every missing character is the same box: an outline with nothing inside.
  ASSERT_EQ(box->w, other->w);
  ASSERT_EQ(box->h, other->h);
  int inked = 0;
  for (int y = 0; y < box->h; ++y)
    for (int x = 0; x < box->w; ++x) {
      EXPECT_EQ(alpha(box, x, y), alpha(other, x, y));
      inked += alpha(box, x, y) > 0;
    }
  EXPECT_GT(inked, kPixels);
  int top = 0, bottom = box->h - 1;
  while (top < box->h && !row_has_ink(box, top)) ++top;
  while (bottom > top && !row_has_ink(box, bottom)) --bottom;
  ASSERT_LT(top + 4, bottom);
  EXPECT_EQ(alpha(box, box->w / 2, (top + bottom) / 2), 0) << "the box is hollow";
  SDL_FreeSurface(box);
  SDL_FreeSurface(other);
}

TEST_F(FontFaceTest, NothingToDrawAndAnUnreadableFontAreErrors) {
  std::string error;
  EXPECT_EQ(face_->render("", 0, error), nullptr);
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_EQ(face_->render("\n", 0, error), nullptr);
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_EQ(FontFace::open(library_, assets::font(false).parent_path() / "no-such-font.ttf", kPixels, error), nullptr);
  EXPECT_FALSE(error.empty());
  error.clear();
  // Any file that is no font, such as the licence beside the fonts.
  EXPECT_EQ(FontFace::open(library_, assets::font(false).parent_path() / "LICENSE-DejaVu.txt", kPixels, error), nullptr);
  EXPECT_FALSE(error.empty());
}

// At some pixel sizes the font's rounded line box is a row shorter than its descenders: the last
// line must keep them all the same, as the first line's, drawn over the second band, does.
TEST(FontFaceSizes, TheLastLineKeepsItsDescendersAtEverySize) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (int px = 6; px <= 48; ++px) {
    SCOPED_TRACE(std::to_string(px) + " px");
    std::string error;
    std::unique_ptr<FontFace> face = FontFace::open(library, assets::font(false), px, error);
    ASSERT_NE(face, nullptr) << error;
    // No letter with a dot: the first line is one run of inked rows.
    SDL_Surface* s = face->render("gpqy\ngpqy", 0, error);
    ASSERT_NE(s, nullptr) << error;
    auto ink = [&](int y) {
      for (int x = 0; x < s->w; ++x)
        if (reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] >> 24) return true;
      return false;
    };
    int y = 0;
    while (y < s->h && !ink(y)) ++y;
    while (y < s->h && ink(y)) ++y;
    const int first_bottom = y;  // one past the first line's deepest ink row
    EXPECT_LE(first_bottom + face->line_height(), s->h);
    EXPECT_LE(s->h, 2 * face->line_height() + 1);
    SDL_FreeSurface(s);
  }
  FT_Done_FreeType(library);
}

// Every size of one font reads the same mapping of its file: a mapping per size would count the
// pages each touches once more in the game's memory. A size left open keeps the file's bytes.
TEST(FontFaceSizes, AllSizesOfAFileShareOneMappingThatOutlivesTheFirstFace) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const std::string file = std::filesystem::weakly_canonical(assets::font(true)).string();
  auto mappings = [&file] {
    std::ifstream maps("/proc/self/maps");
    int n = 0;
    for (std::string line; std::getline(maps, line);)
      if (line.size() >= file.size() && line.compare(line.size() - file.size(), file.size(), file) == 0) ++n;
    return n;
  };
  std::string error;
  std::vector<std::unique_ptr<FontFace>> faces;
  for (int px : {12, 20, 33}) {
    faces.push_back(FontFace::open(library, assets::font(true), px, error));
    ASSERT_NE(faces.back(), nullptr) << error;
  }
  EXPECT_EQ(mappings(), 1);
  faces.erase(faces.begin());
  SDL_Surface* s = faces.back()->render("Wheel", 0, error);
  ASSERT_NE(s, nullptr) << error;
  EXPECT_GT(s->w, 0);
  SDL_FreeSurface(s);
  faces.clear();
  EXPECT_EQ(mappings(), 0);
  FT_Done_FreeType(library);
}

// A label growing in an animation asks for a new size every few frames: the fonts keep only
// the sizes used lately, and a size closed opens again when asked for.
TEST(FontFaceSizes, OnlyTheSizesUsedLatelyStayOpen) {
  TextFonts fonts;
  FontFace* often = fonts.for_text("Score", 40, true);
  ASSERT_NE(often, nullptr);
  for (int px = 6; px <= 256; px += 2) {
    ASSERT_NE(fonts.for_text("+15", px, true), nullptr);
    EXPECT_EQ(fonts.for_text("Score", 40, true), often) << "a size in use stays open";
  }
  EXPECT_LE(fonts.open_sizes(), TextFonts::kOpenSizes);
  FontFace* again = fonts.for_text("+15", 6, true);
  ASSERT_NE(again, nullptr);
  std::string error;
  SDL_Surface* s = again->render("+15", 0, error);
  ASSERT_NE(s, nullptr) << error;
  EXPECT_GT(s->w, 0);
  SDL_FreeSurface(s);
}
