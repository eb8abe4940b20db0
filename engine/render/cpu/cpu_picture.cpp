#include "engine/render/cpu/cpu_picture.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace engine::cpu {
namespace {
std::atomic<std::uint64_t> next_id{1};

void free_bits(pixman_image_t*, void* bits) { std::free(bits); }
}  // namespace

CpuPicture::CpuPicture(int w, int h, SurfaceSource source) : id_(next_id++), w_(w), h_(h), source_(std::move(source)) {}

CpuPicture::CpuPicture(SDL_Surface* pixels) : id_(next_id++) {
  if (pixels) {
    w_ = pixels->w;
    h_ = pixels->h;
  }
  failed_ = !pixels || !take(pixels);
}

CpuPicture::~CpuPicture() {
  if (image_) pixman_image_unref(image_);
}

bool CpuPicture::take(SDL_Surface* s) {
  SDL_Surface* conv = nullptr;
  // Pixels with a palette convert through a surface; the rest straight into the picture.
  if (SDL_ISPIXELFORMAT_INDEXED(s->format->format)) {
    conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) return false;
    s = conv;
  }
  const int stride = s->w * 4;
  auto* bits = static_cast<std::uint32_t*>(std::malloc(static_cast<std::size_t>(stride) * s->h));
  bool ok = bits != nullptr && SDL_LockSurface(s) == 0;
  if (ok) {
    // SDL premultiplies 0xAARRGGBB pixels only.
    ok = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888, bits,
                           stride) == 0 &&
         SDL_PremultiplyAlpha(s->w, s->h, SDL_PIXELFORMAT_ARGB8888, bits, stride, SDL_PIXELFORMAT_ARGB8888, bits,
                              stride) == 0;
    SDL_UnlockSurface(s);
  }
  if (ok) {
    // Opaque pictures take pixman's faster paths for pixels without alpha.
    bool opaque = true;
    const std::size_t n = static_cast<std::size_t>(s->w) * s->h;
    for (std::size_t i = 0; i < n && opaque; ++i) opaque = (bits[i] >> 24) == 0xFF;
    image_ = pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, s->w, s->h, bits, stride);
    ok = image_ != nullptr;
  }
  if (ok) {
    pixman_image_set_destroy_function(image_, free_bits, bits);
    w_ = s->w;
    h_ = s->h;
  } else {
    std::free(bits);
    log::error("cannot convert picture: " + std::string(SDL_GetError()));
  }
  if (conv) SDL_FreeSurface(conv);
  return ok;
}

pixman_image_t* CpuPicture::image() {
  if (image_ || failed_) return image_;
  SDL_Surface* s = source_ ? source_() : nullptr;
  if (!s || !take(s)) {
    failed_ = true;
    source_ = nullptr;
  }
  if (s) SDL_FreeSurface(s);
  return image_;
}

bool CpuPicture::release() {
  if (!image_ || !source_) return false;
  pixman_image_unref(image_);
  image_ = nullptr;
  return true;
}

}  // namespace engine::cpu
