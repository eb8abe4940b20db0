#include "engine/render/cpu/cpu_picture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/cpu/pixel_image.h"

namespace engine::cpu {
namespace {
std::atomic<std::uint64_t> next_id{1};

// Pictures at least this big may be kept smaller while every use shows them smaller.
constexpr std::size_t kShrinkBytes = 1u << 20;
constexpr int kMaxShrink = 8;
// Frames a picture must be asked for only smaller than it is held before it is read
// again smaller: a picture shown big for a while in one scene and small in the next
// does not keep its big pixels there.
constexpr int kSmallerAfterFrames = 30;

// `img` made `shrink` times smaller, each pixel the average of a block of them.
pixman_image_t* shrunk(pixman_image_t* img, int shrink) {
  const int w = std::max(1, pixman_image_get_width(img) / shrink),
            h = std::max(1, pixman_image_get_height(img) / shrink);
  pixman_image_t* out = new_image(pixman_image_get_format(img), w, h);
  if (!out) return nullptr;
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_int_to_fixed(shrink), pixman_int_to_fixed(shrink));
  pixman_image_set_transform(img, &t);
  int n = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n, pixman_int_to_fixed(shrink), pixman_int_to_fixed(shrink), PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
  pixman_image_set_filter(img, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  std::free(params);
  pixman_image_set_repeat(img, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, img, nullptr, out, 0, 0, 0, 0, 0, 0, w, h);
  return out;
}

bool fast_format(Uint32 f) { return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_ABGR8888; }

// One row of straight pixels to premultiplied 0xAARRGGBB; red in the low byte of the
// input with `RedLow` (0xAABBGGRR). c * a / 255 as SDL does it, exactly for any c * a up
// to 255 * 255, and without branches, so that the compiler does several pixels at once.
template <bool RedLow>
void premultiply_row(const std::uint32_t* in, std::uint32_t* out, int n) {
  auto pm = [](std::uint32_t ca) { return (ca * 0x8081u) >> 23; };
  for (int x = 0; x < n; ++x) {
    const std::uint32_t p = in[x], a = p >> 24;
    const std::uint32_t r = RedLow ? p & 0xFF : (p >> 16) & 0xFF, b = RedLow ? (p >> 16) & 0xFF : p & 0xFF;
    out[x] = a << 24 | pm(r * a) << 16 | pm(((p >> 8) & 0xFF) * a) << 8 | pm(b * a);
  }
}

// Straight 0xAARRGGBB or 0xAABBGGRR pixels to premultiplied 0xAARRGGBB, pixel by pixel
// (`out` may be the surface's own pixels); false for other formats.
bool premultiply_fast(SDL_Surface* s, std::uint32_t* out, int stride) {
  const Uint32 f = s->format->format;
  if (!fast_format(f)) return false;
  for (int y = 0; y < s->h; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                            static_cast<std::size_t>(y) * s->pitch);
    std::uint32_t* row = out + static_cast<std::size_t>(y) * (stride / 4);
    if (f == SDL_PIXELFORMAT_ABGR8888)
      premultiply_row<true>(in, row, s->w);
    else
      premultiply_row<false>(in, row, s->w);
  }
  return true;
}

void free_surface(pixman_image_t*, void* surface) { SDL_FreeSurface(static_cast<SDL_Surface*>(surface)); }

// An SDL surface's pixels as a premultiplied pixman image, `shrink` times smaller;
// null with the reason in `error`. Safe on any thread. With `take`, a surface of 8-bit
// channels with alpha is converted in its own pixels and handed to the image (the caller no longer frees
// it): a big picture then never exists twice.
pixman_image_t* to_image(SDL_Surface* s, int shrink, std::string& error, bool take = false) {
  SDL_Surface* conv = nullptr;
  // Pixels with a palette convert through a surface; the rest straight into the picture.
  if (SDL_ISPIXELFORMAT_INDEXED(s->format->format)) {
    conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) {
      error = "cannot convert picture: " + std::string(SDL_GetError());
      if (take) SDL_FreeSurface(s);
      return nullptr;
    }
    if (take) SDL_FreeSurface(s);
    s = conv;
    take = true;
  }
  const bool in_place = take && fast_format(s->format->format) && s->pitch % 4 == 0 && !SDL_MUSTLOCK(s);
  const int stride = in_place ? s->pitch : s->w * 4;
  auto* bits = in_place ? static_cast<std::uint32_t*>(s->pixels)
                        : static_cast<std::uint32_t*>(pixel_memory::allocate(static_cast<std::size_t>(stride) * s->h));
  bool ok = bits != nullptr && SDL_LockSurface(s) == 0;
  if (ok) {
    // SDL premultiplies 0xAARRGGBB pixels only, through a generic per-pixel path; the
    // formats pictures are read in take one pass of our own, which may write over its
    // input (SDL's conversions may not).
    ok = premultiply_fast(s, bits, stride) || (SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                                                                 SDL_PIXELFORMAT_ARGB8888, bits, stride) == 0 &&
                                               SDL_PremultiplyAlpha(s->w, s->h, SDL_PIXELFORMAT_ARGB8888, bits, stride,
                                                                    SDL_PIXELFORMAT_ARGB8888, bits, stride) == 0);
    SDL_UnlockSurface(s);
  }
  pixman_image_t* img = nullptr;
  if (ok) {
    // Opaque pictures take pixman's faster paths for pixels without alpha.
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
      const std::uint32_t* row = bits + static_cast<std::size_t>(y) * (stride / 4);
      for (int x = 0; x < s->w && opaque; ++x) opaque = (row[x] >> 24) == 0xFF;
    }
    img = pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, s->w, s->h, bits, stride);
  }
  if (img) {
    if (in_place)
      pixman_image_set_destroy_function(img, free_surface, s);
    else
      pixman_image_set_destroy_function(img, release_pixels, bits);
    if (shrink > 1)
      if (pixman_image_t* small = shrunk(img, shrink)) {
        pixman_image_unref(img);
        img = small;
      }
  } else {
    if (in_place)
      SDL_FreeSurface(s);
    else
      pixel_memory::release(bits);
    error = "cannot convert picture: " + std::string(SDL_GetError());
  }
  if (take && !in_place) SDL_FreeSurface(s);
  return img;
}

// Reads and converts a picture; the result goes to `out`.
template <class Out>
void read_into(const SurfaceSource& source, int w, int shrink, Out& out) {
  std::string error;
  SDL_Surface* s = source(shrink, error);
  // A source may have made it smaller already.
  const int left = s && s->w < w ? 1 : shrink;
  pixman_image_t* img = s ? to_image(s, left, error, true) : nullptr;
  std::lock_guard lock(out.mutex);
  out.image = img;
  out.shrink = img ? shrink : 1;
  out.error = std::move(error);
  out.done = true;
}

}  // namespace

CpuPicture::CpuPicture(int w, int h, SurfaceSource source, std::shared_ptr<DecodeWorker> worker)
    : id_(next_id++), w_(w), h_(h), source_(std::move(source)), worker_(std::move(worker)) {}

CpuPicture::CpuPicture(SDL_Surface* pixels) : id_(next_id++) {
  std::string error;
  if (pixels) {
    w_ = pixels->w;
    h_ = pixels->h;
    image_ = to_image(pixels, 1, error);
  }
  if (!image_) {
    failed_ = true;
    log::error(error.empty() ? "no pixels for a picture" : error);
  }
}

CpuPicture::~CpuPicture() {
  if (image_) pixman_image_unref(image_);
}

void CpuPicture::start(int shrink) {
  frames_since_read_ = 0;
  reading_ = std::make_shared<Result>();
  if (!worker_) {
    read_into(source_, w_, shrink, *reading_);
    return;
  }
  worker_->post([source = source_, w = w_, shrink, out = reading_] {
    // Nobody waits for it any more.
    if (out.use_count() == 1) return;
    read_into(source, w, shrink, *out);
  });
}

void CpuPicture::collect() {
  if (!reading_) return;
  pixman_image_t* got = nullptr;
  std::string error;
  int shrink = 1;
  {
    std::lock_guard lock(reading_->mutex);
    if (!reading_->done) return;
    got = std::exchange(reading_->image, nullptr);
    shrink = reading_->shrink;
    error = std::move(reading_->error);
  }
  reading_.reset();
  if (got) {
    // Pixels of another size are another picture to what was made of the last ones: copies
    // made from the small pixels drawn meanwhile must not stand in for the sharper ones.
    if ((image_ || released_) && shrink != shrink_) id_ = next_id++;
    if (image_) pixman_image_unref(image_);
    image_ = got;
    shrink_ = shrink;
  } else if (!image_) {
    failed_ = true;
    source_ = nullptr;
    log::error(error);
  }
}

int CpuPicture::shrink_for(double texels_per_pixel) const {
  if (bytes() < kShrinkBytes || !source_) return 1;
  int k = 1;
  while (k < kMaxShrink && texels_per_pixel >= 2.0 * k) k *= 2;
  return k;
}

pixman_image_t* CpuPicture::image(int shrink) {
  asked_ = asked_ ? std::min(asked_, shrink) : shrink;
  collect();
  if (failed_ || !source_) return image_;
  if (!image_ && !reading_) {
    if (released_) {
      // Pixels let go earlier are wanted again: read at once, so that nothing on
      // screen goes missing.
      auto worker = std::move(worker_);
      start(shrink);
      worker_ = std::move(worker);
    } else {
      start(shrink);
    }
    collect();
  } else if (image_ && shrink < shrink_ && !reading_) {
    // Sharper pixels are read meanwhile; the smaller ones are drawn until they arrive. Asked
    // sharper soon after it was read, it is growing on screen (the menu's glow grows from
    // nothing): read whole at once, not once for each size on its way up.
    start(frames_since_read_ < kSmallerAfterFrames ? 1 : shrink);
    collect();
  }
  return image_;
}

std::size_t CpuPicture::held_bytes() const {
  if (!image_) return 0;
  return static_cast<std::size_t>(pixman_image_get_stride(image_)) * static_cast<std::size_t>(pixman_image_get_height(image_));
}

bool CpuPicture::release() {
  if (!image_ || !source_ || reading_) return false;
  pixman_image_unref(image_);
  image_ = nullptr;
  released_ = true;
  return true;
}

void CpuPicture::end_frame() {
  if (frames_since_read_ < kSmallerAfterFrames) ++frames_since_read_;
  const int asked = std::exchange(asked_, 0);
  smaller_frames_ = image_ && source_ && !reading_ && asked > shrink_ ? smaller_frames_ + 1 : 0;
  if (smaller_frames_ < kSmallerAfterFrames) return;
  smaller_frames_ = 0;
  start(asked);
}

bool CpuPicture::forget() {
  collect();
  if (!source_) return false;
  // A reading under way is let go too: the worker skips it, or drops what it read.
  reading_.reset();
  // Away long enough, a picture let go on screen comes back as a new one does.
  released_ = false;
  idle_frames = 0;
  all_copied = false;
  if (!image_) return false;
  pixman_image_unref(image_);
  image_ = nullptr;
  shrink_ = 1;
  return true;
}

}  // namespace engine::cpu
