/*
 * Draws frames through SDL's accelerated renderer, with pictures that have a source read on a
 * worker thread and uploaded where the frame is drawn. A finished reading leaves a surface behind
 * a mutex; draw() asks each picture for its texture, which takes that surface, uploads it once and
 * frees it. Quads are gathered into shared vertex arrays and sent a texture at a time, in list
 * order. A list equal to the last one drawn is skipped unless a redraw or a capture is due.
 */
#include "engine/render/gpu/gpu_renderer.h"

#include <SDL.h>

#include <mutex>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

std::string sdl_error() { return SDL_GetError(); }

// Pictures at least this big are read when first drawn, not as soon as they are made.
constexpr std::size_t kLazyBytes = 1u << 20;

// What the worker leaves for the main thread.
struct Reading {
  ~Reading() {
    if (surface) SDL_FreeSurface(surface);
  }
  std::mutex mutex;
  bool done = false;
  SDL_Surface* surface = nullptr;
  std::string error;
};

// A picture on the card: read off the main thread, uploaded when first drawn after that.
struct GpuPicture {
  SDL_Renderer* renderer = nullptr;
  SurfaceSource source;
  std::shared_ptr<DecodeWorker> worker;
  std::shared_ptr<Reading> reading;
  SDL_Texture* texture = nullptr;
  bool failed = false;
  ~GpuPicture() {
    if (texture && SDL_WasInit(SDL_INIT_VIDEO)) SDL_DestroyTexture(texture);
  }
  void start() {
    reading = std::make_shared<Reading>();
    worker->post([src = source, out = reading] {
      // The job and its picture each hold a reference: a count of 1 means the picture went before
      // the job's turn came, so nothing is read.
      if (out.use_count() == 1) return;  // nobody waits for it any more
      std::string error;
      SDL_Surface* s = src(1, error);
      // Locked only once the source has returned, so that get() never waits for a read while it
      // holds up a frame.
      std::lock_guard lock(out->mutex);
      out->surface = s;
      out->error = std::move(error);
      out->done = true;
    });
  }
  // The texture, or null while the pixels are still being read (`waiting` is set then)
  // or when they cannot be.
  SDL_Texture* get(bool& waiting) {
    if (texture || failed) return texture;
    if (!reading) start();
    SDL_Surface* s = nullptr;
    {
      std::lock_guard lock(reading->mutex);
      if (!reading->done) {
        waiting = true;
        return nullptr;
      }
      // Taken out of the Reading, whose destructor would otherwise free it a second time. The
      // error is logged here because jobs must not log.
      s = std::exchange(reading->surface, nullptr);
      if (!s) log::error(reading->error);
    }
    reading.reset();
    source = nullptr;
    if (s) {
      texture = SDL_CreateTextureFromSurface(renderer, s);
      if (!texture) log::error("cannot upload picture: " + sdl_error());
      SDL_FreeSurface(s);
    }
    if (texture)
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    else
      failed = true;
    return texture;
  }
};

// Compares what draw() uses: textures by address, colours and corners exactly. Labels and kinds
// are left out, as drawing never looks at them.
bool same_frame(const DrawList& a, const DrawList& b) {
  if (a.items.size() != b.items.size() || !(a.clear_color == b.clear_color)) return false;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const DrawItem& x = a.items[i];
    const DrawItem& y = b.items[i];
    if (x.texture != y.texture || !(x.color == y.color)) return false;
    for (int k = 0; k < 4; ++k)
      if (x.quad[k].x != y.quad[k].x || x.quad[k].y != y.quad[k].y || x.quad[k].u != y.quad[k].u ||
          x.quad[k].v != y.quad[k].v)
        return false;
  }
  return true;
}

// Asks the current GL context for its renderer name, so SDL's GL renderer must exist by now. With
// no answer the name is empty and counts as hardware.
bool software_gl() {
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* what = get ? get(0x1F01 /* GL_RENDERER */) : nullptr;
  std::string gl = what ? reinterpret_cast<const char*>(what) : "";
  bool soft = gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
              gl.find("swrast") != std::string::npos;
  if (soft) log::info("GL is a software rasteriser (" + gl + "); compositing on the CPU instead");
  return soft;
}

}  // namespace

std::unique_ptr<GpuRenderer> GpuRenderer::open(SDL_Window* window, bool reject_software_gl) {
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) {
    log::warning("no accelerated drawing: " + sdl_error());
    return nullptr;
  }
  SDL_RendererInfo info;
  std::string name = SDL_GetRendererInfo(r, &info) == 0 ? info.name : "";
  // A prefix test, so that "opengles2" is checked as well as "opengl"; other backends have no GL
  // context to ask.
  if (reject_software_gl && name.rfind("opengl", 0) == 0 && software_gl()) {
    SDL_DestroyRenderer(r);
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  log::info("drawing with " + name + ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : ""));
  return std::unique_ptr<GpuRenderer>(new GpuRenderer(r));
}

GpuRenderer::~GpuRenderer() {
  if (capture_) SDL_FreeSurface(capture_);
  SDL_DestroyRenderer(renderer_);
}

void GpuRenderer::output_size(int& w, int& h) const { SDL_GetRendererOutputSize(renderer_, &w, &h); }

std::shared_ptr<void> GpuRenderer::make_picture(int w, int h, SurfaceSource source) {
  auto* p = new GpuPicture{renderer_, std::move(source), worker_};
  // 512 x 512 x 4 bytes is exactly the limit and waits for its first draw; 511 x 512 is read at
  // once.
  if (static_cast<std::size_t>(w) * h * 4 < kLazyBytes) p->start();
  return std::shared_ptr<void>(p, [](void* v) { delete static_cast<GpuPicture*>(v); });
}

std::shared_ptr<void> GpuRenderer::make_picture(SDL_Surface* pixels) {
  // Needs no source or worker: with the texture set below, get() returns before it could start a
  // reading.
  auto* p = new GpuPicture{renderer_, nullptr, nullptr};
  p->texture = SDL_CreateTextureFromSurface(renderer_, pixels);
  if (!p->texture) {
    log::error("cannot upload picture: " + sdl_error());
    delete p;
    return nullptr;
  }
  SDL_SetTextureBlendMode(p->texture, SDL_BLENDMODE_BLEND);
  return std::shared_ptr<void>(p, [](void* v) { delete static_cast<GpuPicture*>(v); });
}

bool GpuRenderer::draw(const DrawList& list, const ViewRect& view, bool capture) {
  // A frame that looks exactly like the one on screen is not drawn again: a still
  // screen costs next to nothing.
  if (!redraw_ && !capture && view == shown_view_ && same_frame(list, shown_)) return false;
  redraw_ = false;
  // A picture still being read is drawn in a later frame, once it has arrived.
  bool waiting = false;
  shown_ = list;
  shown_view_ = view;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  Color cc = list.clear_color.clamped();
  SDL_Rect area{view.x, view.y, view.w, view.h};
  SDL_SetRenderDrawColor(renderer_, Uint8(cc.r * 255), Uint8(cc.g * 255), Uint8(cc.b * 255), 255);
  SDL_RenderFillRect(renderer_, &area);
  // Keeps quads that reach past the view off the black around it.
  SDL_RenderSetClipRect(renderer_, &area);
  // Consecutive quads of one texture go to the renderer in one call.
  SDL_Texture* batch_tex = nullptr;
  auto flush = [&] {
    if (indices_.empty()) return;
    int n = static_cast<int>(xy_.size() / 2);
    SDL_RenderGeometryRaw(renderer_, batch_tex, xy_.data(), 2 * sizeof(float),
                          reinterpret_cast<SDL_Color*>(colors_.data()), 4, batch_tex ? uv_.data() : nullptr,
                          2 * sizeof(float), n, indices_.data(), static_cast<int>(indices_.size()), sizeof(int));
    xy_.clear();
    uv_.clear();
    colors_.clear();
    indices_.clear();
  };
  for (const DrawItem& item : list.items) {
    SDL_Texture* tex = nullptr;
    if (item.texture) {
      auto* pic = static_cast<GpuPicture*>(item.texture->native.get());
      tex = pic ? pic->get(waiting) : nullptr;
      if (!tex) continue;  // a picture that failed to load draws nothing
    }
    // What is gathered goes out before the texture changes, which keeps the list's order: textures
    // A, A, B, A make three calls.
    if (tex != batch_tex) {
      flush();
      batch_tex = tex;
    }
    // Indices count from the start of the batch, as flush() empties the arrays: the second quad
    // has base 4 and indices 4, 5, 6, 4, 6, 7.
    int base = static_cast<int>(xy_.size() / 2);
    // Rounded to the nearest step: 0.5 becomes 128. The cast relies on components within 0..1.
    Uint8 c[4] = {Uint8(item.color.r * 255 + 0.5f), Uint8(item.color.g * 255 + 0.5f), Uint8(item.color.b * 255 + 0.5f),
                  Uint8(item.color.a * 255 + 0.5f)};
    for (const Vertex& v : item.quad) {
      xy_.push_back(v.x + static_cast<float>(view.x));
      xy_.push_back(v.y + static_cast<float>(view.y));
      uv_.push_back(v.u);
      uv_.push_back(v.v);
      colors_.insert(colors_.end(), c, c + 4);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
  }
  flush();
  // Lifted again, or it would cut the next frame's background fill when the view moves.
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (capture) {
    if (capture_) SDL_FreeSurface(capture_);
    int w = 0, h = 0;
    output_size(w, h);
    capture_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Read before the present, after which the back buffer's contents are undefined. A failed read
    // leaves no capture.
    if (capture_ &&
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, capture_->pixels, capture_->pitch) != 0) {
      SDL_FreeSurface(capture_);
      capture_ = nullptr;
    }
  }
  SDL_RenderPresent(renderer_);
  // The list was recorded as shown though a picture was left out; without this an identical next
  // list would be skipped and the picture would not appear.
  if (waiting) redraw_ = true;
  return true;
}

SDL_Surface* GpuRenderer::take_capture() {
  SDL_Surface* s = capture_;
  capture_ = nullptr;
  return s;
}

}  // namespace engine
