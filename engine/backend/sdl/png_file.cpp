#include "engine/backend/sdl/png_file.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/render/png_header.h"

namespace engine {
namespace {

// What a jump out of libpng finds again: kept in memory that libpng can reach, so no
// register copy of it goes stale.
struct ReadState {
  std::jmp_buf jump;
  char message[200] = "";
  SDL_Surface* out = nullptr;
  png_bytep row = nullptr;
  std::uint32_t* sums = nullptr;
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  std::longjmp(state->jump, 1);
}
void on_warning(png_structp, png_const_charp) {}

// Rows read one by one into a surface `shrink` times smaller, each pixel the average of a
// `shrink` x `shrink` block (weighted by alpha, so clear pixels lend no colour): a big picture
// shown small never exists whole. At 1, the rows go straight into the surface. Null with
// `error` set when the file is damaged; null with `error` empty for an interlaced file asked
// smaller, whose rows do not come in order.
SDL_Surface* read_rows(std::FILE* f, int shrink, std::string& error) {
  ReadState state;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(state.jump)) {
    error = info ? std::string("damaged or cut-short pixel data (") + state.message + ")" : "out of memory";
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (state.out) SDL_FreeSurface(state.out);
    std::free(state.row);
    std::free(state.sums);
    return nullptr;
  }
  png_init_io(png, f);
#ifdef PNG_IGNORE_ADLER32
  // Each chunk's own checksum still guards the data; zlib's second sum over the same bytes
  // cost a tenth of the reading.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(png, info);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  if (interlaced && shrink > 1) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  // Every kind of pixel as 8-bit straight RGBA in sRGB; whole, as SDL's ARGB8888, which is
  // BGRA in memory on a little-endian machine.
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  const bool whole = shrink <= 1;
  if (whole && SDL_BYTEORDER == SDL_LIL_ENDIAN) {
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  } else if (whole) {
    png_set_swap_alpha(png);
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  } else {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int w = static_cast<int>(png_get_image_width(png, info)), h = static_cast<int>(png_get_image_height(png, info));
  if (whole) {
    state.out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!state.out) png_error(png, "out of memory");
    for (int pass = 0; pass < passes; ++pass)
      for (int y = 0; y < h; ++y)
        png_read_row(png, static_cast<png_bytep>(state.out->pixels) + static_cast<std::ptrdiff_t>(y) * state.out->pitch,
                     nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return state.out;
  }
  const int ow = std::max(1, w / shrink), oh = std::max(1, h / shrink);
  const int bw = std::min(shrink, w), bh = std::min(shrink, h);  // the block, for pictures smaller than it
  state.out = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
  state.row = static_cast<png_bytep>(std::malloc(png_get_rowbytes(png, info)));
  state.sums = static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(ow) * 4, sizeof(std::uint32_t)));
  if (!state.out || !state.row || !state.sums) png_error(png, "out of memory");
  SDL_Surface* out = state.out;
  png_bytep row = state.row;
  std::uint32_t* sums = state.sums;
  const std::uint32_t n = static_cast<std::uint32_t>(bw * bh);
  for (int y = 0; y < oh * bh; ++y) {
    png_read_row(png, row, nullptr);
    for (int x = 0; x < ow * bw; ++x) {
      const png_bytep p = row + x * 4;
      std::uint32_t* s = sums + (x / bw) * 4;
      const std::uint32_t a = p[3];
      s[0] += p[0] * a;
      s[1] += p[1] * a;
      s[2] += p[2] * a;
      s[3] += a;
    }
    if ((y + 1) % bh != 0) continue;
    auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                 static_cast<std::ptrdiff_t>(y / bh) * out->pitch);
    for (int x = 0; x < ow; ++x) {
      std::uint32_t* s = sums + x * 4;
      const std::uint32_t alpha = s[3];
      auto straight = [alpha](std::uint32_t c) { return alpha ? (c + alpha / 2) / alpha : 0u; };
      dst[x] = (alpha + n / 2) / n << 24 | straight(s[0]) << 16 | straight(s[1]) << 8 | straight(s[2]);
      s[0] = s[1] = s[2] = s[3] = 0;
    }
  }
  // The rows below the last whole block are never read.
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(state.row);
  std::free(state.sums);
  return out;
}

}  // namespace

SDL_Surface* read_png(const std::filesystem::path& file, std::string& error, int shrink) {
  int w = 0, h = 0;
  if (!png_header_size(file, w, h)) {
    error = "not a PNG file, or too big";
    return nullptr;
  }
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    error = std::strerror(errno);
    return nullptr;
  }
  SDL_Surface* s = read_rows(f, shrink, error);
  if (!s && error.empty()) {
    // Interlaced: read whole.
    std::rewind(f);
    s = read_rows(f, 1, error);
  }
  std::fclose(f);
  return s;
}

bool write_png(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  if (!rgb) {
    error = SDL_GetError();
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(rgb->w);
  image.height = static_cast<png_uint_32>(rgb->h);
  image.format = PNG_FORMAT_RGB;
  // The row stride counts components, which are bytes here.
  const bool ok = png_image_write_to_file(&image, file.c_str(), 0, rgb->pixels, rgb->pitch, nullptr) != 0;
  if (!ok) error = image.message;
  png_image_free(&image);
  SDL_FreeSurface(rgb);
  return ok;
}

}  // namespace engine
