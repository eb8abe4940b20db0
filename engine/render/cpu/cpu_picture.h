#pragma once
// A picture for the CPU renderer: premultiplied pixels in a pixman image, read off the
// main thread when a worker is given.
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/render/decode_worker.h"
#include "engine/render/frame_renderer.h"

namespace engine::cpu {

class CpuPicture {
 public:
  // Read by `source` on `worker` once first asked for (then its use tells how small it
  // may be kept, and a scene's pictures that never show cost nothing); without a
  // worker, read there and then.
  CpuPicture(int w, int h, SurfaceSource source, std::shared_ptr<DecodeWorker> worker = nullptr);
  // Pixels at hand (the surface stays the caller's).
  explicit CpuPicture(SDL_Surface* pixels);
  ~CpuPicture();
  CpuPicture(const CpuPicture&) = delete;
  CpuPicture& operator=(const CpuPicture&) = delete;

  // The pixels (a8r8g8b8, or x8r8g8b8 when every pixel is opaque); null while they are
  // still being read or when they cannot be (the reason is logged once). `shrink` (a
  // power of two) is how many times smaller than the picture they may be: a big picture
  // shown only small is kept small. Pixels kept smaller than asked for are read again,
  // and drawn meanwhile.
  pixman_image_t* image(int shrink = 1);
  // How much smaller than the picture a use showing `texels_per_pixel` may keep it.
  int shrink_for(double texels_per_pixel) const;
  // Lets go of the pixels of a picture that can be read again; true if it did. Wanted
  // again, they are read there and then: an item on screen never goes missing.
  bool release();
  // Once a frame, from the renderer: a big picture asked for only smaller than it is held
  // for a while is read again at that size on the worker, its sharper pixels drawn meanwhile.
  void end_frame();
  // Lets go of the pixels (or of a reading under way or finished meanwhile) of a picture no
  // frame shows any more; wanted again, they are read on the worker, as the first time. True
  // if pixels went.
  bool forget();
  bool decoded() const { return image_ != nullptr; }
  // Whether there are pixels to draw, taking any that a worker has finished.
  bool ready() {
    collect();
    return image_ != nullptr;
  }
  std::size_t bytes() const { return static_cast<std::size_t>(w_) * h_ * 4; }
  // Of the pixels held now, which may be kept smaller than the picture.
  std::size_t held_bytes() const;
  // Tells pictures apart across frames even when one is freed and another takes its address,
  // and a picture's pixels of one size from those of another.
  std::uint64_t id() const { return id_; }
  int width() const { return w_; }
  int height() const { return h_; }

  // Frames in a row that every use on screen was drawn from a kept copy (the renderer's).
  int idle_frames = 0;
  std::uint64_t seen_frame = 0;
  bool all_copied = false;
  // The last frame whose list held it (the renderer's count).
  std::uint64_t listed_frame = 0;

 private:
  // What a worker leaves for the main thread.
  struct Result {
    ~Result() {
      if (image) pixman_image_unref(image);
    }
    std::mutex mutex;
    bool done = false;
    pixman_image_t* image = nullptr;
    int shrink = 1;
    std::string error;
  };
  void start(int shrink);
  void collect();

  std::uint64_t id_;
  int w_ = 0, h_ = 0;
  SurfaceSource source_;
  std::shared_ptr<DecodeWorker> worker_;
  std::shared_ptr<Result> reading_;
  pixman_image_t* image_ = nullptr;
  int shrink_ = 1;  // of the pixels held
  bool failed_ = false;
  bool released_ = false;  // read before, let go since
  int asked_ = 0;          // the smallest shrink asked for this frame; 0: none
  int smaller_frames_ = 0;  // frames in a row it was asked for smaller than held
  int frames_since_read_ = 0;  // since its last reading began, counted up to a limit
};

}  // namespace engine::cpu
