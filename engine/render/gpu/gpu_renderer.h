#pragma once
// The GPU renderer: the draw list as textured triangles through SDL_Renderer.
#include <memory>
#include <vector>

#include "engine/render/decode_worker.h"
#include "engine/render/frame_renderer.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class GpuRenderer : public FrameRenderer {
 public:
  // Null when the window gets no accelerated renderer, or, with `reject_software_gl`,
  // when GL is only a software rasteriser (the reason is in the log).
  static std::unique_ptr<GpuRenderer> open(SDL_Window* window, bool reject_software_gl);
  ~GpuRenderer() override;
  GpuRenderer(const GpuRenderer&) = delete;
  GpuRenderer& operator=(const GpuRenderer&) = delete;

  const char* name() const override { return "gpu"; }
  void output_size(int& w, int& h) const override;
  std::shared_ptr<void> make_picture(int w, int h, SurfaceSource source) override;
  std::shared_ptr<void> make_picture(SDL_Surface* pixels) override;
  bool draw(const DrawList& list, const ViewRect& view, bool capture) override;
  SDL_Surface* take_capture() override;
  void invalidate() override { redraw_ = true; }

 private:
  explicit GpuRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

  SDL_Renderer* renderer_;
  std::shared_ptr<DecodeWorker> worker_ = std::make_shared<DecodeWorker>();
  SDL_Surface* capture_ = nullptr;
  DrawList shown_;
  ViewRect shown_view_;
  bool redraw_ = true;
  std::vector<float> xy_, uv_;
  std::vector<int> indices_;
  std::vector<unsigned char> colors_;
};

}  // namespace engine
