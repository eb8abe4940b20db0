#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>

#include "engine/backend/sdl/text_fonts.h"
#include "engine/platform/assets.h"
#include "rating/rating_texts.h"

using namespace engine;

namespace {

class RatingGlyphs : public ::testing::Test {
 protected:
  std::string hex(const std::u32string& cps) {
    std::string out;
    char buf[16];
    for (char32_t c : cps) {
      std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(c));
      out += buf;
    }
    return out;
  }
  TextFonts fonts;
};

}  // namespace

// Every line either prompt can show is drawn by the font the text renderer picks for it, with
// a glyph for each character: no boxes, in any of the twelve languages.
TEST_F(RatingGlyphs, EveryLocalisedLineDrawsWithoutAMissingGlyph) {
  std::vector<std::string> lines = all_rating_lines();
  ASSERT_GE(lines.size(), 2 * 12 + 2 * 6u);
  for (bool bold : {false, true})
    for (const std::string& line : lines) {
      SCOPED_TRACE(line + (bold ? " (bold)" : ""));
      FontFace* f = fonts.for_text(line, 32, bold);
      ASSERT_NE(f, nullptr);
      std::u32string missing = TextFonts::missing_glyphs(f, line);
      EXPECT_TRUE(missing.empty()) << "missing" << hex(missing);
      std::string error;
      SDL_Surface* s = f->render(line, 0, error);
      ASSERT_NE(s, nullptr) << error;
      EXPECT_GT(s->w, 16);
      SDL_FreeSurface(s);
    }
}

TEST_F(RatingGlyphs, ChineseTakesTheFallbackFontAndEverythingElseTheMainOne) {
  FontFace* main = fonts.for_text("Gefällt dir das Spiel?", 32, false);
  FontFace* chinese = fonts.for_text("喜欢这款游戏吗？", 32, false);
  EXPECT_NE(main, chinese);
  EXPECT_EQ(fonts.for_text("Σας αρέσει το παιχνίδι;", 32, false), main);
  EXPECT_EQ(fonts.for_text("Ohodnoťte ji hvězdičkami!", 32, false), main);
  EXPECT_FALSE(TextFonts::missing_glyphs(main, "喜欢").empty());
  // The fallback is cut to the texts' own characters: others are not in it.
  EXPECT_EQ(TextFonts::missing_glyphs(chinese, "喜猫"), std::u32string(U"猫"));
  // A character no font has is reported, and the main font still draws the rest.
  EXPECT_EQ(fonts.for_text("\U0010FFFD", 32, false), main);
  EXPECT_EQ(TextFonts::missing_glyphs(main, "a\nb\U0010FFFD"), std::u32string(U"\U0010FFFD"));
}

TEST(Utf8, DecodesCodePointsAndMarksBrokenBytes) {
  EXPECT_EQ(decode_utf8("aé喜😀"), (std::u32string{U'a', U'é', U'喜', U'😀'}));
  EXPECT_EQ(decode_utf8("a\xff"
                        "b"),
            (std::u32string{U'a', U'\uFFFD', U'b'}));
  EXPECT_EQ(decode_utf8("\xe5\x96"), (std::u32string{U'\uFFFD', U'\uFFFD'}));
}
