#include "engine/render/cpu/cpu_picture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace engine::cpu {
namespace {
std::atomic<std::uint64_t> next_id{1};

// Pictures at least this big may be kept smaller while every use shows them smaller.
constexpr std::size_t kShrinkBytes = 1u << 20;
constexpr int kMaxShrink = 8;

// `img` made `shrink` times smaller, each pixel the average of a block of them.
pixman_image_t* shrunk(pixman_image_t* img, int shrink) {
  const int w = std::max(1, pixman_image_get_width(img) / shrink), h = std::max(1, pixman_image_get_height(img) / shrink);
  pixman_image_t* out = pixman_image_create_bits(pixman_image_get_format(img), w, h, nullptr, 0);
  if (!out) return nullptr;
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_int_to_fixed(shrink), pixman_int_to_fixed(shrink));
  pixman_image_set_transform(img, &t);
  int n = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n, pixman_int_to_fixed(shrink), pixman_int_to_fixed(shrink), PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
  pixman_image_set_filter(img, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  free(params);
  pixman_image_set_repeat(img, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, img, nullptr, out, 0, 0, 0, 0, 0, 0, w, h);
  return out;
}

void free_bits(pixman_image_t*, void* bits) { std::free(bits); }
}  // namespace

CpuPicture::CpuPicture(int w, int h, SurfaceSource source) : id_(next_id++), w_(w), h_(h), source_(std::move(source)) {}

CpuPicture::CpuPicture(SDL_Surface* pixels) : id_(next_id++) {
  if (pixels) {
    w_ = pixels->w;
    h_ = pixels->h;
  }
  failed_ = !pixels || !take(pixels, 1);
}

CpuPicture::~CpuPicture() {
  if (image_) pixman_image_unref(image_);
}

bool CpuPicture::take(SDL_Surface* s, int shrink) {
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
    shrink_ = 1;
    if (shrink > 1) {
      if (pixman_image_t* small = shrunk(image_, shrink)) {
        pixman_image_unref(image_);
        image_ = small;
        shrink_ = shrink;
      }
    }
  } else {
    std::free(bits);
    log::error("cannot convert picture: " + std::string(SDL_GetError()));
  }
  if (conv) SDL_FreeSurface(conv);
  return ok;
}

int CpuPicture::shrink_for(double texels_per_pixel) const {
  if (bytes() < kShrinkBytes || !source_) return 1;
  int k = 1;
  while (k < kMaxShrink && texels_per_pixel >= 2.0 * k) k *= 2;
  return k;
}

pixman_image_t* CpuPicture::image(int shrink) {
  if (image_ && shrink < shrink_ && source_) release();
  if (image_ || failed_) return image_;
  SDL_Surface* s = source_ ? source_() : nullptr;
  if (!s || !take(s, shrink)) {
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
