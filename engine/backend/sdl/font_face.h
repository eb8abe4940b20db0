#pragma once
// One font file at one pixel size, through FreeType: which characters it has, how text lays out
// in lines, and the text drawn as white pixels whose alpha is the glyph coverage.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
struct SDL_Surface;

namespace engine {

class FontFace {
 public:
  // Null, with FreeType's reason in `error`, when the file does not open as a font.
  static std::unique_ptr<FontFace> open(FT_Library library, const std::filesystem::path& file, int pixel_size,
                                        std::string& error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  bool has_glyph(char32_t cp) const;
  // The distance from one line's top to the next; a drawn text is this tall per line.
  int line_height() const { return line_height_; }

  // The lines the text is drawn in: split at '\n' and, with a wrap width above 0, at the last
  // space that keeps a line within it; a word wider than that breaks where it must.
  std::vector<std::u32string> lines(std::u32string_view text, int wrap_width);
  // Pixels from the leftmost to the rightmost of the line's ink and pen.
  int width(std::u32string_view line);

  // The text as a white ARGB8888 surface, as wide as its widest line and line_height() per line
  // (a row more where a descender reaches below the last line's box).
  // Characters the font lacks draw as its missing-glyph box. Null, with the reason, when the
  // text has no width or memory runs out.
  SDL_Surface* render(std::string_view utf8, int wrap_width, std::string& error);

 private:
  struct Glyph {
    int left = 0;  // from the pen to the bitmap's left edge
    int top = 0;   // from the baseline up to the bitmap's top edge
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<std::uint8_t> coverage;  // width x height, one byte a pixel
  };
  struct Placed {
    const Glyph* glyph;
    int x;  // the pen, from the line's left edge
  };
  struct LineLayout {
    std::vector<Placed> glyphs;
    int min_x = 0;
    int max_x = 0;
  };

  FontFace(FT_Face face, std::shared_ptr<const void> file, int pixel_size);
  // Rendered once per glyph and kept: labels are redrawn whenever their text changes.
  const Glyph& glyph(unsigned index);
  LineLayout place(std::u32string_view line);
  // How many characters of the text's start fit in the width; at least one.
  std::size_t fitting(std::u32string_view text, int wrap_width);

  FT_Face face_;
  std::shared_ptr<const void> file_;  // the font file's bytes, which the face reads from
  int ascent_ = 0;
  int line_height_ = 0;
  bool kerning_ = false;
  std::unordered_map<unsigned, Glyph> glyphs_;
};

}  // namespace engine
