#pragma once
// The CPU renderer: the compositor drawing straight into the window's own pixels.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/render/cpu/compositor.h"
#include "engine/render/decode_worker.h"
#include "engine/render/frame_renderer.h"

struct SDL_Window;

namespace engine {
namespace cpu {
class CpuPicture;
}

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
  // Pictures that can be read again, so that those no frame shows any more let go of
  // their pixels; shared with their deleters, which may run after the renderer is gone.
  using Shelf = std::unordered_set<cpu::CpuPicture*>;
  void forget_unlisted(const DrawList& list);

  cpu::Compositor compositor_;
  std::shared_ptr<DecodeWorker> worker_ = std::make_shared<DecodeWorker>();
  std::shared_ptr<Shelf> shelf_ = std::make_shared<Shelf>();
  std::uint64_t frame_ = 0;
  std::uint64_t scene_ = 0;  // of the last list drawn
  bool redraw_ = true;
  std::vector<SDL_Rect> rects_;  // the window's parts updated this frame
};

}  // namespace engine
