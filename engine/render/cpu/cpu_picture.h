#pragma once
// A picture for the CPU renderer: premultiplied pixels in a pixman image, read when first drawn.
#include <pixman.h>

#include <cstddef>
#include <cstdint>

#include "engine/render/frame_renderer.h"

namespace engine::cpu {

class CpuPicture {
 public:
  CpuPicture(int w, int h, SurfaceSource source);
  // Pixels at hand (the surface stays the caller's).
  explicit CpuPicture(SDL_Surface* pixels);
  ~CpuPicture();
  CpuPicture(const CpuPicture&) = delete;
  CpuPicture& operator=(const CpuPicture&) = delete;

  // The pixels (a8r8g8b8, or x8r8g8b8 when every pixel is opaque), or null when they
  // cannot be read; the reason is logged once.
  pixman_image_t* image();
  // Lets go of the pixels of a picture that can be read again; true if it did.
  bool release();
  bool decoded() const { return image_ != nullptr; }
  std::size_t bytes() const { return static_cast<std::size_t>(w_) * h_ * 4; }
  // Tells pictures apart across frames even when one is freed and another takes its address.
  std::uint64_t id() const { return id_; }
  int width() const { return w_; }
  int height() const { return h_; }

  // Frames in a row that every use on screen was drawn from a kept copy (the renderer's).
  int idle_frames = 0;
  std::uint64_t seen_frame = 0;
  bool all_copied = false;

 private:
  bool take(SDL_Surface* s);

  std::uint64_t id_;
  int w_ = 0, h_ = 0;
  SurfaceSource source_;
  pixman_image_t* image_ = nullptr;
  bool failed_ = false;
};

}  // namespace engine::cpu
