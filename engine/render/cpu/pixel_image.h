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
// pixman refuses it. Its pixel (0, 0) is at `origin`, the block's start unless given.
inline pixman_image_t* image_over(pixman_format_code_t format, int w, int h, void* block, int stride,
                                  std::uintptr_t origin = 0) {
  auto* bits = origin ? reinterpret_cast<std::uint32_t*>(origin) : static_cast<std::uint32_t*>(block);
  pixman_image_t* img = block ? pixman_image_create_bits_no_clear(format, w, h, bits, stride) : nullptr;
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

// A 32-bit image addressed as box.x2 x box.y2 pixels, of which only those inside `box` exist:
// a layer under a view that does not start at the target's corner takes the view's memory
// alone, not that of the bars beside it. Nothing may be drawn or read outside the box.
inline pixman_image_t* new_image_within(pixman_format_code_t format, const pixman_box32_t& box) {
  const int w = box.x2 - box.x1, h = box.y2 - box.y1;
  if (PIXMAN_FORMAT_BPP(format) != 32 || w <= 0 || h <= 0 || box.x1 < 0 || box.y1 < 0) return nullptr;
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  void* block = pixel_memory::allocate(stride * static_cast<std::size_t>(h));
  if (!block) return nullptr;
  // Where pixel (0, 0) would be, so that pixman finds (x, y) of the box at its place in the block.
  const std::uintptr_t origin = reinterpret_cast<std::uintptr_t>(block) - static_cast<std::uintptr_t>(box.y1) * stride -
                                static_cast<std::uintptr_t>(box.x1) * 4;
  return image_over(format, box.x2, box.y2, block, static_cast<int>(stride), origin);
}

}  // namespace engine::cpu
