#pragma once
// The fonts text is drawn with, chosen per text: the main font, or the fallback font for a text
// the main one cannot draw whole (Chinese, say).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/backend/sdl/font_face.h"

namespace engine {

class TextFonts {
 public:
  TextFonts() = default;
  TextFonts(const TextFonts&) = delete;
  TextFonts& operator=(const TextFonts&) = delete;
  ~TextFonts() { close_all(); }

  // The main font when it has every glyph of the text, else the fallback when that has them
  // all; else the main one, which draws boxes for what it lacks (logged). Null when no font opens.
  FontFace* for_text(std::string_view utf8, int pixel_size, bool bold);
  void close_all();
  // Sizes of the fonts open now: at most kOpenSizes, the least lately used closed first.
  std::size_t open_sizes() const { return fonts_.size(); }
  // A label scaled in an animation asks for a new size every few frames, and each size keeps
  // its own face and glyphs: an hour of play must not keep every size it ever drew.
  static constexpr std::size_t kOpenSizes = 16;

  // Code points of the text the font has no glyph for; line breaks and other controls aside.
  static std::u32string missing_glyphs(const FontFace* font, std::string_view utf8);

 private:
  FontFace* open(bool fallback, int pixel_size, bool bold);
  FT_Library library_ = nullptr;
  bool library_failed_ = false;
  struct Open {
    std::unique_ptr<FontFace> face;  // null: it did not open, and is not tried again
    std::uint64_t used = 0;
  };
  std::map<std::tuple<bool, int, bool>, Open> fonts_;
  std::uint64_t uses_ = 0;
};

// The code points of UTF-8 text; a malformed byte reads as U+FFFD.
std::u32string decode_utf8(std::string_view utf8);

}  // namespace engine
