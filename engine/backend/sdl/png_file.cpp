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

// Rows read one by one and averaged in blocks of `shrink` x `shrink` (weighted by alpha, so
// clear pixels lend no colour), into a surface `shrink` times smaller: a big picture shown
// small never exists whole. Null with `error` set when the file is damaged; null with
// `error` empty for an interlaced file, whose rows do not come in order.
SDL_Surface* read_shrunk(std::FILE* f, int shrink, std::string& error) {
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
  png_read_info(png, info);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  // Every kind of pixel as 8-bit RGBA.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const int w = static_cast<int>(png_get_image_width(png, info)), h = static_cast<int>(png_get_image_height(png, info));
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
  if (shrink > 1) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
      error = std::strerror(errno);
      return nullptr;
    }
    SDL_Surface* s = read_shrunk(f, shrink, error);
    std::fclose(f);
    if (s || !error.empty()) return s;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // libpng's simplified reader keeps its warnings in the image instead of printing them.
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    error = image.message;
    return nullptr;
  }
  // BGRA in memory is SDL's ARGB8888 on a little-endian machine; SDL's format names the
  // bits of a 32-bit pixel, so ask for the byte order that matches.
  image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width), static_cast<int>(image.height),
                                                  32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    error = "out of memory for " + std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels";
    png_image_free(&image);
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
    error = std::string("damaged or cut-short pixel data (") + image.message + ")";
    png_image_free(&image);
    SDL_FreeSurface(s);
    return nullptr;
  }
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
