/*
 * Turns UTF-8 text into an SDL surface with FreeType. `render` decodes the text, `lines` breaks it
 * to the wrap width, and `place` walks each line with a pen, adding kerning and fetching bitmaps
 * from the glyph cache. Line breaking measures with the same `place`, so the width tested is the
 * width drawn. Layouts hold pointers into the cache, so its entries must stay put while a layout
 * is in use. Faces of one file share a single mapping of its bytes.
 */
#include "engine/backend/sdl/font_face.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "engine/backend/sdl/text_fonts.h"

namespace engine {
namespace {

// FreeType built without its error texts returns null here, so the number is shown instead.
std::string freetype_error(FT_Error e) {
  const char* s = FT_Error_String(e);
  return s ? s : "FreeType error " + std::to_string(e);
}

// 26.6 fixed point rounded up to whole pixels.
int ceil_pixels(FT_Long v) { return static_cast<int>((v + 63) >> 6); }

bool is_space(char32_t c) { return c == U' '; }

// A font file mapped into memory once, however many sizes are open: a mapping of its own per
// size would count the pages each reads again in the game's memory.
class MappedFile {
 public:
  // Returns the mapping some face still holds, or makes a new one. The table keeps only weak
  // pointers, so the file is unmapped when its last user lets go. The lock covers both the lookup
  // and the mapping, so two threads opening the same file end up sharing one.
  static std::shared_ptr<const MappedFile> open(const std::filesystem::path& file, std::string& error) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::weak_ptr<const MappedFile>> open_files;
    std::lock_guard lock(mutex);
    std::weak_ptr<const MappedFile>& slot = open_files[file];
    if (auto kept = slot.lock()) return kept;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = std::strerror(errno);
      return nullptr;
    }
    struct stat st {};
    void* bytes = MAP_FAILED;
    // A mapping outlives its descriptor, which is therefore closed on success and failure alike.
    // An empty file is turned away first, as `mmap` refuses a length of zero.
    if (fstat(fd, &st) != 0)
      error = std::strerror(errno);
    else if (st.st_size <= 0)
      error = "empty file";
    else if ((bytes = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0)) ==
             MAP_FAILED)
      error = std::strerror(errno);
    ::close(fd);
    if (bytes == MAP_FAILED) return nullptr;
    auto mapped = std::shared_ptr<const MappedFile>(new MappedFile(bytes, static_cast<std::size_t>(st.st_size)));
    slot = mapped;
    return mapped;
  }
  ~MappedFile() { munmap(bytes_, size_); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const FT_Byte* bytes() const { return static_cast<const FT_Byte*>(bytes_); }
  FT_Long size() const { return static_cast<FT_Long>(size_); }

 private:
  MappedFile(void* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  void* bytes_;
  std::size_t size_;
};

}  // namespace

// FreeType reads a memory face straight from the caller's bytes without copying them, so the new
// object takes a share of the mapping along with the face. Until that object exists, a failure has
// to release the face by hand. Pixel sizes below 1 are opened as 1.
std::unique_ptr<FontFace> FontFace::open(FT_Library library, const std::filesystem::path& file, int pixel_size,
                                         std::string& error) {
  std::shared_ptr<const MappedFile> mapped = MappedFile::open(file, error);
  if (!mapped) return nullptr;
  FT_Face face = nullptr;
  if (FT_Error e = FT_New_Memory_Face(library, mapped->bytes(), mapped->size(), 0, &face)) {
    error = freetype_error(e);
    return nullptr;
  }
  if (FT_Error e = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, pixel_size)))) {
    error = freetype_error(e);
    FT_Done_Face(face);
    return nullptr;
  }
  return std::unique_ptr<FontFace>(new FontFace(face, std::move(mapped), pixel_size));
}

FontFace::FontFace(FT_Face face, std::shared_ptr<const void> file, int pixel_size)
    : face_(face), file_(std::move(file)), kerning_(FT_HAS_KERNING(face)) {
  // An outline font states these in font units, which `y_scale` turns into 26.6 pixels; a bitmap
  // font's size metrics are in 26.6 pixels already.
  if (FT_IS_SCALABLE(face)) {
    FT_Fixed scale = face->size->metrics.y_scale;
    ascent_ = ceil_pixels(FT_MulFix(face->ascender, scale));
    line_height_ = ceil_pixels(FT_MulFix(face->height, scale));
  } else {
    ascent_ = ceil_pixels(face->size->metrics.ascender);
    line_height_ = ceil_pixels(face->size->metrics.height);
  }
  // Without a positive height, successive lines would be drawn on top of each other.
  if (line_height_ <= 0) line_height_ = std::max(1, pixel_size);
}

// The mapping is a member, so it is released only after this body has closed the face that reads
// it. The FreeType library must still be open here.
FontFace::~FontFace() { FT_Done_Face(face_); }

bool FontFace::has_glyph(char32_t cp) const { return FT_Get_Char_Index(face_, cp) != 0; }

// The entry is added before loading, so a glyph that fails is remembered and not tried again on
// each use.
const FontFace::Glyph& FontFace::glyph(unsigned index) {
  auto [it, added] = glyphs_.try_emplace(index);
  Glyph& g = it->second;
  if (!added) return g;
  // A glyph that fails to load draws as nothing but still has a place.
  if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER) != 0) return g;
  FT_GlyphSlot slot = face_->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // Rounds 26.6 to the nearest pixel: 610, about 9.5 pixels, becomes 10.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  // Other bitmap kinds, such as one bit a pixel, keep their advance but draw nothing.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256) return g;
  g.width = static_cast<int>(bitmap.width);
  g.height = static_cast<int>(bitmap.rows);
  g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
  // Copied row by row because the bitmap's pitch may differ from its width, while `coverage` is
  // packed.
  for (int y = 0; y < g.height; ++y)
    std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch, g.width,
                g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
  return g;
}

// Ink may begin left of the pen or run past its advance, so the extremes are gathered apart from
// the pen, and `render` shifts the line by `min_x` to keep such ink on the surface.
FontFace::LineLayout FontFace::place(std::u32string_view line) {
  LineLayout out;
  int pen = 0;
  FT_UInt previous = 0;
  for (char32_t cp : line) {
    // Controls have no shape; a missing character is glyph 0, the font's box.
    if (cp < 0x20 || cp == 0x7F) continue;
    FT_UInt index = FT_Get_Char_Index(face_, cp);
    // Index 0 marks both the start of a line and a missing character, so neither is kerned.
    if (kerning_ && previous && index) {
      FT_Vector delta{0, 0};
      if (FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &delta) == 0)
        pen += static_cast<int>(delta.x >> 6);
    }
    const Glyph& g = glyph(index);
    out.glyphs.push_back({&g, pen});
    if (g.width > 0) {
      out.min_x = std::min(out.min_x, pen + g.left);
      out.max_x = std::max(out.max_x, pen + g.left + g.width);
    }
    pen += g.advance;
    previous = index;
  }
  // The pen's end counts too, so a line of spaces keeps its width.
  out.max_x = std::max(out.max_x, pen);
  return out;
}

int FontFace::width(std::u32string_view line) {
  LineLayout l = place(line);
  return l.max_x - l.min_x;
}

// Finds how many leading characters fit, answering at least 1 even if that one is too wide, so
// that `lines` can move on. If 4 of 10 fit, the bounds start at 1 and 11, and trying 6, 3, 4 and 5
// leaves 4.
std::size_t FontFace::fitting(std::u32string_view text, int wrap_width) {
  // A longer start is never narrower (kerning aside, by a pixel), so a binary search finds it.
  std::size_t fits = 1, wider = text.size() + 1;
  while (fits + 1 < wider) {
    std::size_t mid = fits + (wider - fits) / 2;
    if (width(text.substr(0, mid)) <= wrap_width)
      fits = mid;
    else
      wider = mid;
  }
  return fits;
}

// Splits at newlines, then wraps each piece. An empty piece still gives a line, so a text ending
// in a newline has an empty last line. A wrap width of 0 or less turns wrapping off.
std::vector<std::u32string> FontFace::lines(std::u32string_view text, int wrap_width) {
  std::vector<std::u32string> out;
  for (std::size_t start = 0;;) {
    std::size_t end = std::min(text.find(U'\n', start), text.size());
    std::u32string_view rest = text.substr(start, end - start);
    if (!rest.empty() && rest.back() == U'\r') rest.remove_suffix(1);
    // Set when wrapping has consumed the whole piece, trailing spaces included, so that no stray
    // empty line follows it.
    bool used_up = false;
    while (!used_up && wrap_width > 0 && width(rest) > wrap_width) {
      std::size_t n = fitting(rest, wrap_width);
      // Break at the last space the line can hold (the one just past it included).
      std::size_t space = rest.substr(0, std::min(n + 1, rest.size())).find_last_of(U' ');
      // With "hello world" and room for 5 characters, the space at 5 is found and the line is
      // "hello". A space at 0 is not taken as a break; with no usable space the word itself is
      // split after `n` characters.
      std::size_t cut = space != std::u32string_view::npos && space > 0 ? space : n;
      std::u32string_view line = rest.substr(0, cut);
      while (!line.empty() && is_space(line.back())) line.remove_suffix(1);
      rest.remove_prefix(cut);
      while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
      out.emplace_back(line);
      used_up = rest.empty();
    }
    if (!used_up) out.emplace_back(rest);
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

// The caller owns the surface returned. A text without width, such as an empty one, gives null and
// a reason in `error`.
SDL_Surface* FontFace::render(std::string_view utf8, int wrap_width, std::string& error) {
  std::vector<LineLayout> layouts;
  int width = 0;
  for (const std::u32string& line : lines(decode_utf8(utf8), wrap_width)) {
    layouts.push_back(place(line));
    width = std::max(width, layouts.back().max_x - layouts.back().min_x);
  }
  if (width <= 0) {
    error = "the text has no width";
    return nullptr;
  }
  // One line height a line; at some sizes the rounded line box is a row short of the deepest
  // descender, and the surface grows to keep it.
  int height = line_height_ * static_cast<int>(layouts.size());
  // With a line height of 20 and an ascent of 16, a first-line glyph with top 10 and height 15
  // ends at 16 - 10 + 15 = 21, so the surface gets 21 rows.
  for (std::size_t i = 0; i < layouts.size(); ++i)
    for (const Placed& p : layouts[i].glyphs)
      height = std::max(height, static_cast<int>(i) * line_height_ + ascent_ - p.glyph->top + p.glyph->height);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    error = SDL_GetError();
    return nullptr;
  }
  // White throughout, so that filtering at a glyph's edge never pulls in a dark fringe.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    std::fill_n(row, width, 0x00FFFFFFu);
  }
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    const LineLayout& l = layouts[i];
    int baseline = static_cast<int>(i) * line_height_ + ascent_;
    for (const Placed& p : l.glyphs) {
      const Glyph& g = *p.glyph;
      // `y0` is negative when a glyph rises above the ascent; the loops then start at the first
      // row or column that lies on the surface, and they stop at its far edges.
      int x0 = p.x + g.left - l.min_x, y0 = baseline - g.top;
      for (int gy = std::max(0, -y0); gy < g.height && y0 + gy < height; ++gy) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y0 + gy) * s->pitch);
        const std::uint8_t* src = g.coverage.data() + static_cast<std::ptrdiff_t>(gy) * g.width;
        for (int gx = std::max(0, -x0); gx < g.width && x0 + gx < width; ++gx) {
          // Where glyphs overlap the stronger coverage wins, as neither covers the other.
          Uint32 alpha = std::max<Uint32>(row[x0 + gx] >> 24, src[gx]);
          row[x0 + gx] = (alpha << 24) | 0x00FFFFFFu;
        }
      }
    }
  }
  return s;
}

}  // namespace engine
