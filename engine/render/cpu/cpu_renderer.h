#pragma once
// The CPU renderer: the compositor drawing straight into the window's own pixels.
#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/render/cpu/compositor.h"
#include "engine/render/decode_worker.h"
#include "engine/render/frame_renderer.h"

struct SDL_Window;

namespace engine {

class CpuRenderer : public FrameRenderer {
 public:
  // Null when the window offers no pixels to draw in (the reason is in the log).
  static std::unique_ptr<CpuRenderer> open(SDL_Window* window);
  ~CpuRenderer() override;
  CpuRenderer(const CpuRenderer&) = delete;
  CpuRenderer& operator=(const CpuRenderer&) = delete;

  const char* name() const override { return "software"; }
  void output_size(int& w, int& h) const override;
  std::shared_ptr<void> make_picture(int w, int h, SurfaceSource source) override;
  std::shared_ptr<void> make_picture(SDL_Surface* pixels) override;
  bool draw(const DrawList& list, const ViewRect& view, bool capture) override;
  SDL_Surface* take_capture() override;
  void invalidate() override { redraw_ = true; }

 private:
  explicit CpuRenderer(SDL_Window* window) : window_(window) {}

  SDL_Window* window_;
  SDL_Surface* canvas_ = nullptr;  // own drawing buffer when the window's pixels are not 32-bit
  SDL_Surface* capture_ = nullptr;
  cpu::Compositor compositor_;
  std::shared_ptr<DecodeWorker> worker_ = std::make_shared<DecodeWorker>();
  bool redraw_ = true;
  std::vector<SDL_Rect> rects_;  // the window's parts updated this frame
};

}  // namespace engine
