#include "engine/backend/sdl/png_file.h"

#include <SDL.h>
#include <png.h>

#include <cstring>

#include "engine/render/png_header.h"

namespace engine {

SDL_Surface* read_png(const std::filesystem::path& file, std::string& error) {
  int w = 0, h = 0;
  if (!png_header_size(file, w, h)) {
    error = "not a PNG file, or too big";
    return nullptr;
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
