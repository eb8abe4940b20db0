#include "engine/render/cpu/cpu_renderer.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/cpu/cpu_picture.h"

namespace engine {
namespace {
void destroy_picture(void* p) { delete static_cast<cpu::CpuPicture*>(p); }

// Frames a picture that can be read again keeps its pixels once no list holds it: an item
// hidden for a moment keeps them.
constexpr std::uint64_t kForgetAfterFrames = 30;

// The window is updated a rectangle at a time, each a request to the display: a damage of
// many small pieces goes as a few rectangles round them, each row of pieces as one, and
// rows merged while that adds little to what is sent.
void window_rects(const pixman_region32_t& changed, std::vector<SDL_Rect>& out) {
  out.clear();
  int n = 0;
  const pixman_box32_t* b = pixman_region32_rectangles(&changed, &n);
  struct Row {
    pixman_box32_t box;
    long area;  // of the pieces inside
  };
  // Kept from frame to frame: no allocation once they are big enough.
  static thread_local std::vector<Row> rows, merged;
  rows.clear();
  merged.clear();
  for (int i = 0; i < n; ++i) {
    const long a = static_cast<long>(b[i].x2 - b[i].x1) * (b[i].y2 - b[i].y1);
    if (!rows.empty() && rows.back().box.y1 == b[i].y1 && rows.back().box.y2 == b[i].y2) {
      rows.back().box.x1 = std::min(rows.back().box.x1, b[i].x1);
      rows.back().box.x2 = std::max(rows.back().box.x2, b[i].x2);
      rows.back().area += a;
    } else {
      rows.push_back({b[i], a});
    }
  }
  auto area = [](const pixman_box32_t& r) { return static_cast<long>(r.x2 - r.x1) * (r.y2 - r.y1); };
  for (const Row& r : rows) {
    if (!merged.empty()) {
      Row& m = merged.back();
      const pixman_box32_t u{std::min(m.box.x1, r.box.x1), m.box.y1, std::max(m.box.x2, r.box.x2), r.box.y2};
      if (r.box.y1 <= m.box.y2 + 8 && 2 * area(u) <= 3 * (m.area + r.area)) {
        m.box = u;
        m.area += r.area;
        continue;
      }
    }
    merged.push_back(r);
  }
  for (const Row& r : merged) out.push_back({r.box.x1, r.box.y1, r.box.x2 - r.box.x1, r.box.y2 - r.box.y1});
}
}  // namespace

std::unique_ptr<CpuRenderer> CpuRenderer::open(SDL_Window* window) {
  if (!SDL_GetWindowSurface(window)) {
    log::error("cannot draw in the window: " + std::string(SDL_GetError()));
    return nullptr;
  }
  log::info("drawing with the CPU renderer");
  // Picture and copy buffers come and go in hundreds of kilobytes; glibc would raise its
  // threshold after the first is freed and keep later ones in the heap, where the
  // memory stays with the process. Fixed, they always go back to the system.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  return std::unique_ptr<CpuRenderer>(new CpuRenderer(window));
}

CpuRenderer::~CpuRenderer() {
  if (canvas_) SDL_FreeSurface(canvas_);
  if (capture_) SDL_FreeSurface(capture_);
}

void CpuRenderer::output_size(int& w, int& h) const { SDL_GetWindowSizeInPixels(window_, &w, &h); }

std::shared_ptr<void> CpuRenderer::make_picture(int w, int h, SurfaceSource source) {
  auto* p = new cpu::CpuPicture(w, h, std::move(source), worker_);
  p->listed_frame = frame_;
  shelf_->insert(p);
  return std::shared_ptr<void>(p, [shelf = std::weak_ptr<Shelf>(shelf_)](void* v) {
    auto* picture = static_cast<cpu::CpuPicture*>(v);
    if (auto s = shelf.lock()) s->erase(picture);
    delete picture;
  });
}

std::shared_ptr<void> CpuRenderer::make_picture(SDL_Surface* pixels) {
  auto* p = new cpu::CpuPicture(pixels);
  if (!p->image()) {
    delete p;
    return nullptr;
  }
  return std::shared_ptr<void>(p, destroy_picture);
}

bool CpuRenderer::draw(const DrawList& list, const ViewRect& view, bool capture) {
  SDL_Surface* ws = SDL_GetWindowSurface(window_);
  if (!ws) {
    if (redraw_) log::error("cannot draw in the window: " + std::string(SDL_GetError()));
    return false;
  }
  Uint32 fmt = ws->format->format;
  bool direct = fmt == SDL_PIXELFORMAT_RGB888 || fmt == SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* target = ws;
  if (!direct) {
    if (!canvas_ || canvas_->w != ws->w || canvas_->h != ws->h) {
      if (canvas_) SDL_FreeSurface(canvas_);
      canvas_ = SDL_CreateRGBSurfaceWithFormat(0, ws->w, ws->h, 32, SDL_PIXELFORMAT_RGB888);
      if (!canvas_) return false;
      redraw_ = true;
    }
    target = canvas_;
  }
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  pixman_image_t* img = pixman_image_create_bits(PIXMAN_x8r8g8b8, target->w, target->h,
                                                 static_cast<std::uint32_t*>(target->pixels), target->pitch);
  if (!img) {
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return false;
  }
  forget_unlisted(list);
  const pixman_region32_t& changed = compositor_.draw(img, list, view, redraw_);
  redraw_ = false;
  pixman_image_unref(img);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  std::vector<SDL_Rect>& rects = rects_;
  window_rects(changed, rects);
  if (!direct)
    for (SDL_Rect r : rects) SDL_BlitSurface(canvas_, &r, ws, &r);
  if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  if (capture) {
    // The buffer always holds the whole picture, whatever was redrawn.
    if (capture_) SDL_FreeSurface(capture_);
    capture_ = SDL_ConvertSurfaceFormat(target, SDL_PIXELFORMAT_ARGB8888, 0);
  }
  return !rects.empty();
}

void CpuRenderer::forget_unlisted(const DrawList& list) {
  ++frame_;
  for (const DrawItem& item : list.items)
    if (item.texture && item.texture->native)
      static_cast<cpu::CpuPicture*>(item.texture->native.get())->listed_frame = frame_;
  // A new scene's opening reads its pictures while the last scene's, wanted no more, would
  // otherwise keep theirs for a while: those go at once.
  const bool new_scene = list.scene != scene_;
  scene_ = list.scene;
  // Before the frame reads any picture of its own.
  for (cpu::CpuPicture* p : *shelf_) {
    p->end_frame();
    if (frame_ - p->listed_frame >= kForgetAfterFrames || (new_scene && p->listed_frame != frame_)) p->forget();
  }
}

SDL_Surface* CpuRenderer::take_capture() {
  SDL_Surface* s = capture_;
  capture_ = nullptr;
  return s;
}

}  // namespace engine
