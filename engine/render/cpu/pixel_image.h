#pragma once
// pixman images whose pixels live in pixel memory (engine/core/pixel_memory.h), freed with
// the image.
#include <pixman.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/pixel_memory.h"

namespace engine::cpu {

inline void release_pixels(pixman_image_t*, void* block) { pixel_memory::release(block); }

// An image over a block from pixel_memory, which it then owns; null (the block freed) when
// pixman refuses it.
inline pixman_image_t* image_over(pixman_format_code_t format, int w, int h, void* block, int stride) {
  pixman_image_t* img = block ? pixman_image_create_bits_no_clear(format, w, h, static_cast<std::uint32_t*>(block), stride)
                              : nullptr;
  if (!img) {
    pixel_memory::release(block);
    return nullptr;
  }
  pixman_image_set_destroy_function(img, release_pixels, block);
  return img;
}

// A clear w x h image, rows padded to 4 bytes as pixman's own.
inline pixman_image_t* new_image(pixman_format_code_t format, int w, int h) {
  if (w <= 0 || h <= 0) return pixman_image_create_bits(format, w, h, nullptr, 0);
  const std::size_t stride = (static_cast<std::size_t>(w) * PIXMAN_FORMAT_BPP(format) + 31) / 32 * 4;
  return image_over(format, w, h, pixel_memory::allocate(stride * static_cast<std::size_t>(h)), static_cast<int>(stride));
}

}  // namespace engine::cpu
