/*
 * Picks a face that can draw a given text and keeps a bounded set of opened faces. A request
 * decodes the text, tests the main face and then the fallback, both obtained through the same
 * lookup, which starts FreeType on first need and answers repeats from a map. A use counter shared
 * by the map's entries decides which one goes when the map is full.
 */
#include "engine/backend/sdl/text_fonts.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/log.h"
#include "engine/platform/assets.h"

namespace engine {

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the number of bytes that follow. For C3 A9, extra is 1, cp starts as 3,
    // and the next byte makes it 0xE9.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    char32_t cp = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c >> 6) != 0x2) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Skips one byte only, so a cut-off E4 BD at the end gives two U+FFFD, while a valid
      // character after a bad byte is still read.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::u32string TextFonts::missing_glyphs(const FontFace* font, std::string_view utf8) {
  std::u32string missing;
  for (char32_t cp : decode_utf8(utf8))
    if (cp >= 0x20 && cp != 0x7F && (!font || !font->has_glyph(cp))) missing.push_back(cp);
  return missing;
}

FontFace* TextFonts::open(bool fallback, int px, bool bold) {
  auto key = std::make_tuple(fallback, px, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    it->second.used = ++uses_;
    return it->second.face.get();
  }
  if (!library_ && !library_failed_) {
    if (FT_Error e = FT_Init_FreeType(&library_)) {
      library_ = nullptr;
      library_failed_ = true;
      log::error("cannot start the text renderer: FreeType error " + std::to_string(e));
    }
  }
  if (!library_) return nullptr;
  std::filesystem::path file = fallback ? assets::fallback_font(bold) : assets::font(bold);
  std::string error;
  std::unique_ptr<FontFace> f = FontFace::open(library_, file, px, error);
  if (!f) log::error("cannot open font " + file.string() + ": " + error);
  if (fonts_.size() >= kOpenSizes) {
    // A face handed out before is used only until the text asking for it is drawn.
    auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    // Evicting before the insert keeps the map within its limit. The main face for_text has just
    // fetched carries the newest count, so opening the fallback cannot evict it.
    fonts_.erase(oldest);
  }
  Open& o = fonts_[key];
  o.face = std::move(f);
  o.used = ++uses_;
  return o.face.get();
}

FontFace* TextFonts::for_text(std::string_view utf8, int px, bool bold) {
  FontFace* main = open(false, px, bold);
  if (main && missing_glyphs(main, utf8).empty()) return main;
  FontFace* fallback = open(true, px, bold);
  if (fallback && missing_glyphs(fallback, utf8).empty()) return fallback;
  log::warning("no font draws every character of \"" + std::string(utf8) + "\"");
  return main ? main : fallback;
}

void TextFonts::close_all() {
  // FT_Done_FreeType also discards the library's remaining faces, so their owners must go first.
  fonts_.clear();
  if (library_) FT_Done_FreeType(library_);
  library_ = nullptr;
}

}  // namespace engine
