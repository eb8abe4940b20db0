#pragma once
// What draws a frame's draw list into the window: the GPU renderer or the CPU renderer.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/placement.h"

struct SDL_Surface;

namespace engine {

// Reads a picture's pixels (any SDL pixel format, straight alpha); null with the reason
// in `error` when it cannot. The caller frees the surface. It may run on a worker
// thread, so it only reads its file. With `shrink` above 1 it may give the picture that
// many times smaller (each side divided, rounded down, at least 1 pixel), or whole.
using SurfaceSource = std::function<SDL_Surface*(int shrink, std::string& error)>;

class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;

  virtual const char* name() const = 0;
  // The drawable's size in pixels.
  virtual void output_size(int& w, int& h) const = 0;

  // A w x h picture whose pixels `source` reads off the main thread, starting now: a
  // frame never waits for them, and a picture still being read is not drawn yet. The
  // handle goes into Texture::native.
  virtual std::shared_ptr<void> make_picture(int w, int h, SurfaceSource source) = 0;
  // A picture of pixels at hand (text); the surface stays the caller's.
  virtual std::shared_ptr<void> make_picture(SDL_Surface* pixels) = 0;

  // Draws the frame with the game placed in `view` and shows it; with `capture` the
  // whole frame is kept for take_capture(). True when anything reached the screen.
  virtual bool draw(const DrawList& list, const ViewRect& view, bool capture) = 0;
  // The frame captured by the last draw, whole (the caller frees it), or null.
  virtual SDL_Surface* take_capture() = 0;
  // The next frame is drawn whole (the window was exposed or its pixels were lost).
  virtual void invalidate() = 0;
};

}  // namespace engine
