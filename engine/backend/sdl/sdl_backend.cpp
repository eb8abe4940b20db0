#include "engine/backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/audio/wav_info.h"
#include "engine/core/log.h"
#include "engine/platform/assets.h"

namespace engine {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// The game is drawn in portrait; a wider window shows it centred between bars.
constexpr float kMaxAspect = 0.75f;

std::string sdl_error() { return SDL_GetError(); }

void destroy_texture(void* t) {
  if (t && SDL_WasInit(SDL_INIT_VIDEO)) SDL_DestroyTexture(static_cast<SDL_Texture*>(t));
}

// A machine with a graphics card offers a render node.
bool has_render_node() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// Width and height from a PNG file's header, without decoding it.
bool png_size(const std::filesystem::path& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[24];
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  auto be = [&](int at) { return int(b[at]) << 24 | int(b[at + 1]) << 16 | int(b[at + 2]) << 8 | int(b[at + 3]); };
  w = be(16);
  h = be(20);
  return w > 0 && h > 0 && w <= 32768 && h <= 32768;
}

// An SDL surface's pixels as a premultiplied picture for the software path. The usual
// 32-bit layouts are read straight from the surface; others are converted first.
bool to_image(SDL_Surface* s, soft::Image& img, int shrink = 1) {
  Uint32 fmt = s->format->format;
  bool abgr = fmt == SDL_PIXELFORMAT_ABGR8888, argb = fmt == SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* conv = nullptr;
  if (!abgr && !argb) {
    conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) return false;
    s = conv;
    argb = true;
  }
  SDL_LockSurface(s);
  bool opaque = true;
  if (shrink > 1) {
    // Each kept pixel the average of a block of the picture's premultiplied pixels.
    img.w = std::max(1, s->w / shrink);
    img.h = std::max(1, s->h / shrink);
    img.px.assign(static_cast<std::size_t>(img.w) * img.h, 0);
    const int bw = s->w / img.w, bh = s->h / img.h, n = bw * bh;
    std::vector<std::uint32_t> sum(static_cast<std::size_t>(img.w) * 4);
    for (int oy = 0; oy < img.h; ++oy) {
      std::fill(sum.begin(), sum.end(), 0u);
      for (int y = oy * bh; y < (oy + 1) * bh; ++y) {
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<const char*>(s->pixels) + y * s->pitch);
        for (int ox = 0; ox < img.w; ++ox)
          for (int x = ox * bw; x < (ox + 1) * bw; ++x) {
            std::uint32_t p = src[x];
            if (abgr) p = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
            std::uint32_t a = p >> 24;
            std::uint32_t* t = &sum[static_cast<std::size_t>(ox) * 4];
            t[0] += a;
            t[1] += ((p >> 16) & 0xFF) * a;
            t[2] += ((p >> 8) & 0xFF) * a;
            t[3] += (p & 0xFF) * a;
          }
      }
      std::uint32_t* dst = &img.px[static_cast<std::size_t>(oy) * img.w];
      for (int ox = 0; ox < img.w; ++ox) {
        const std::uint32_t* t = &sum[static_cast<std::size_t>(ox) * 4];
        auto avg = [n](std::uint32_t v) { return (v + n / 2) / n; };
        std::uint32_t a = avg(t[0]);
        auto pm = [&](std::uint32_t v) { return std::min<std::uint32_t>(a, (v + 127u * n) / (255u * n)); };
        if (a != 255) opaque = false;
        dst[ox] = a << 24 | pm(t[1]) << 16 | pm(t[2]) << 8 | pm(t[3]);
      }
    }
    SDL_UnlockSurface(s);
    if (conv) SDL_FreeSurface(conv);
    img.opaque = opaque;
    return true;
  }
  img.w = s->w;
  img.h = s->h;
  img.px.resize(static_cast<std::size_t>(img.w) * img.h);
  for (int y = 0; y < img.h; ++y) {
    const auto* src = reinterpret_cast<const Uint32*>(static_cast<const char*>(s->pixels) + y * s->pitch);
    std::uint32_t* dst = &img.px[static_cast<std::size_t>(y) * img.w];
    for (int x = 0; x < img.w; ++x) {
      std::uint32_t p = src[x];
      if (abgr) p = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
      std::uint32_t a = p >> 24;
      if (a != 255) {
        opaque = false;
        auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        p = a << 24 | pm((p >> 16) & 0xFF) << 16 | pm((p >> 8) & 0xFF) << 8 | pm(p & 0xFF);
      }
      dst[x] = p;
    }
  }
  SDL_UnlockSurface(s);
  if (conv) SDL_FreeSurface(conv);
  img.opaque = opaque;
  return true;
}

void destroy_soft_texture(void* t) { delete static_cast<soft::SoftTexture*>(t); }

// A sound clip: decoded for the mixer the first time it is played.
struct ClipData {
  std::filesystem::path file;
  Mix_Chunk* chunk = nullptr;
  bool failed = false;
};

}  // namespace

SdlBackend::SdlBackend(SdlConfig config) : config_(std::move(config)) {
#if defined(__GLIBC__)
  // Pictures and their resampled copies are big and come and go with scenes: keep
  // them in their own mappings, so that memory let go goes back to the system
  // instead of staying in a fragmented heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
  // The window's icon is read while the video system starts.
  IMG_Init(IMG_INIT_PNG);
  img_open_ = true;
  if (!config_.icon.empty())
    icon_thread_ = std::thread([this, file = config_.icon.string()] { icon_ = IMG_Load(file.c_str()); });
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Touch reaches the game as the mouse pointer.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::error("cannot start the video system: " + sdl_error());
    return;
  }
  // Without a graphics card, GL would only be a software rasteriser that redraws the
  // whole window every frame; the CPU compositor redraws only what changed.
  RendererChoice choice = config_.renderer;
#if defined(__linux__) && !defined(__ANDROID__)
  if (choice == RendererChoice::Auto && !has_render_node()) choice = RendererChoice::Software;
#endif
  if (choice != RendererChoice::Software) {
    if (!open_window(true)) return;
    if (!open_gpu_renderer(choice == RendererChoice::Auto)) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      choice = RendererChoice::Software;
    }
  }
  if (choice == RendererChoice::Software) {
    if (!window_ && !open_window(false)) return;
    if (!SDL_GetWindowSurface(window_)) {
      log::error("cannot draw in the window: " + sdl_error());
      return;
    }
    soft_ = true;
    log::info("drawing with the CPU compositor");
  }
  update_view();
  start_audio();
  if (TTF_Init() == 0)
    ttf_open_ = true;
  else
    log::error("cannot start the text renderer: " + std::string(TTF_GetError()));
  last_counter_ = SDL_GetPerformanceCounter();
  next_frame_ = last_counter_;
}

bool SdlBackend::open_window(bool gl) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  if (gl) flags |= SDL_WINDOW_OPENGL;
  if (config_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The window's own pixels, not a GL texture standing in for them.
  if (!gl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (config_.width <= 0 || config_.height <= 0) {
    // No size asked for: the game's own portrait shape, as tall as the desktop comfortably allows.
    SDL_Rect usable{0, 0, 0, 0};
    int h = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 ? usable.h * 85 / 100 : 960;
    config_.height = std::clamp(h, 320, 1280);
    config_.width = config_.height * 5 / 8;
  }
  window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config_.width,
                             config_.height, flags);
  if (!window_) {
    log::error("cannot open a window: " + sdl_error());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 240, 320);
  if (icon_thread_.joinable()) icon_thread_.join();
  if (icon_) {
    SDL_SetWindowIcon(window_, icon_);
    SDL_FreeSurface(icon_);
    icon_ = nullptr;
  }
  return true;
}

bool SdlBackend::open_gpu_renderer(bool reject_software_gl) {
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) {
    log::warning("no accelerated drawing: " + sdl_error());
    return false;
  }
  SDL_RendererInfo info;
  std::string name = SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "";
  if (reject_software_gl && name.rfind("opengl", 0) == 0) {
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* what = get ? get(0x1F01 /* GL_RENDERER */) : nullptr;
    std::string gl = what ? reinterpret_cast<const char*>(what) : "";
    if (gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
        gl.find("swrast") != std::string::npos) {
      log::info("GL is a software rasteriser (" + gl + "); compositing on the CPU instead");
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      return false;
    }
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  log::info("drawing with " + name + ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : ""));
  return true;
}

SdlBackend::~SdlBackend() {
  if (icon_thread_.joinable()) icon_thread_.join();
  if (icon_) SDL_FreeSurface(icon_);
  if (audio_thread_.joinable()) audio_thread_.join();
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (ttf_open_) TTF_Quit();
  if (audio_state_.load() == 1) {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
  }
  if (canvas_) SDL_FreeSurface(canvas_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (img_open_) IMG_Quit();
  SDL_Quit();
}

void SdlBackend::start_audio() {
  // Opening a sound device can take a while; the game starts without waiting and
  // plays sounds once it is open. Until then, only this worker calls the mixer; it
  // leaves its complaint for the main thread to log.
  audio_thread_ = std::thread([this] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      audio_error_ = "no sound: cannot start the audio system: " + sdl_error();
      audio_state_ = -1;
      return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      audio_error_ = "no sound: cannot open the audio device: " + std::string(Mix_GetError());
      audio_state_ = -1;
      return;
    }
    // Clips overlap freely; more channels are added when all are busy.
    Mix_AllocateChannels(32);
    audio_state_ = 1;
  });
}

bool SdlBackend::audio_ready() {
  if (audio_open_) return true;
  if (audio_state_.load() == 0) return false;
  if (!audio_thread_.joinable()) return false;
  audio_thread_.join();
  if (!audio_error_.empty()) log::error(audio_error_);
  audio_open_ = audio_state_.load() == 1;
  return audio_open_;
}

void SdlBackend::update_view() {
  if (renderer_)
    SDL_GetRendererOutputSize(renderer_, &out_w_, &out_h_);
  else
    SDL_GetWindowSizeInPixels(window_, &out_w_, &out_h_);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  dpi_scale_ = ww > 0 ? static_cast<float>(out_w_) / ww : 1;
  view_h_ = out_h_;
  view_w_ = std::min(out_w_, static_cast<int>(std::lround(out_h_ * kMaxAspect)));
  view_x_ = (out_w_ - view_w_) / 2;
}

Vec2 SdlBackend::window_to_screen(Vec2 w) const { return {w.x * dpi_scale_ - view_x_, view_h_ - w.y * dpi_scale_}; }

bool SdlBackend::poll(Input& input) {
  audio_ready();
  bool keep = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        keep = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) update_view();
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
          redraw_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          input.press(window_to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
          input.release(window_to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
        }
        break;
      case SDL_MOUSEMOTION: {
        input.move(window_to_screen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
        break;
      }
      case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                              e.key.keysym.sym == SDLK_AC_BACK))
          input.press_back();
        break;
      default:
        break;
    }
  }
  return keep;
}

namespace {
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
}  // namespace

void SdlBackend::present(const DrawList& list) {
  if (soft_)
    present_soft(list);
  else if (renderer_)
    present_gpu(list);
}

void SdlBackend::log_first_frame() {
  if (!first_frame_) return;
  first_frame_ = false;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - config_.started).count();
  log::info("first frame presented after " + std::to_string(ms) + " ms");
}

void SdlBackend::save_shot(SDL_Surface* frame) {
  SDL_Surface* rgb = frame ? SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
  if (rgb && IMG_SavePNG(rgb, pending_shot_.string().c_str()) == 0)
    log::info("screenshot " + pending_shot_.string());
  else
    log::error("screenshot " + pending_shot_.string() + " failed: " + sdl_error());
  if (rgb) SDL_FreeSurface(rgb);
  pending_shot_.clear();
}

void SdlBackend::present_soft(const DrawList& list) {
  SDL_Surface* ws = SDL_GetWindowSurface(window_);
  if (!ws) {
    if (first_frame_) log::error("cannot draw in the window: " + sdl_error());
    return;
  }
  Uint32 fmt = ws->format->format;
  bool direct = fmt == SDL_PIXELFORMAT_RGB888 || fmt == SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* target = ws;
  if (!direct) {
    if (!canvas_ || canvas_->w != ws->w || canvas_->h != ws->h) {
      if (canvas_) SDL_FreeSurface(canvas_);
      canvas_ = SDL_CreateRGBSurfaceWithFormat(0, ws->w, ws->h, 32, SDL_PIXELFORMAT_RGB888);
      if (!canvas_) return;
      redraw_ = true;
    }
    target = canvas_;
  }
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  soft::Target t{static_cast<std::uint32_t*>(target->pixels), target->pitch / 4, target->w, target->h};
  int vx = std::clamp(view_x_, 0, target->w);
  soft::IRect view{vx, 0, std::min(vx + view_w_, target->w), std::min(view_h_, target->h)};
  const std::vector<soft::IRect>& changed = compositor_.draw(t, list, view, redraw_);
  redraw_ = false;
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  std::vector<SDL_Rect> rects;
  rects.reserve(changed.size());
  for (const soft::IRect& r : changed) rects.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
  if (!direct)
    for (SDL_Rect r : rects) SDL_BlitSurface(canvas_, &r, ws, &r);
  if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  // The buffer always holds the whole picture, whatever was redrawn.
  if (!pending_shot_.empty()) save_shot(target);
  if (!rects.empty()) log_first_frame();
}

void SdlBackend::present_gpu(const DrawList& list) {
  // A frame that looks exactly like the one on screen is not drawn again: a still
  // screen costs next to nothing.
  if (!redraw_ && pending_shot_.empty() && same_frame(list, shown_)) return;
  redraw_ = false;
  shown_ = list;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  Color cc = list.clear_color.clamped();
  SDL_Rect view{view_x_, 0, view_w_, view_h_};
  SDL_SetRenderDrawColor(renderer_, Uint8(cc.r * 255), Uint8(cc.g * 255), Uint8(cc.b * 255), 255);
  SDL_RenderFillRect(renderer_, &view);
  SDL_RenderSetClipRect(renderer_, &view);
  // Consecutive quads of one texture go to the renderer in one call.
  const Texture* batch_tex = nullptr;
  auto flush = [&] {
    if (indices_.empty()) return;
    SDL_Texture* t = batch_tex ? static_cast<SDL_Texture*>(batch_tex->native.get()) : nullptr;
    int n = static_cast<int>(xy_.size() / 2);
    SDL_RenderGeometryRaw(renderer_, t, xy_.data(), 2 * sizeof(float), reinterpret_cast<SDL_Color*>(colors_.data()),
                          4, t ? uv_.data() : nullptr, 2 * sizeof(float), n, indices_.data(), static_cast<int>(indices_.size()),
                          sizeof(int));
    xy_.clear();
    uv_.clear();
    colors_.clear();
    indices_.clear();
  };
  for (const DrawItem& item : list.items) {
    const Texture* tex = item.texture && item.texture->native ? item.texture : nullptr;
    if (item.texture && !tex) continue;  // a texture that failed to load draws nothing
    if (tex != batch_tex) {
      flush();
      batch_tex = tex;
    }
    int base = static_cast<int>(xy_.size() / 2);
    Uint8 c[4] = {Uint8(item.color.r * 255 + 0.5f), Uint8(item.color.g * 255 + 0.5f), Uint8(item.color.b * 255 + 0.5f),
                  Uint8(item.color.a * 255 + 0.5f)};
    for (const Vertex& v : item.quad) {
      xy_.push_back(v.x + view_x_);
      xy_.push_back(v.y);
      uv_.push_back(v.u);
      uv_.push_back(v.v);
      colors_.insert(colors_.end(), c, c + 4);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
  }
  flush();
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (!pending_shot_.empty()) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, out_w_, out_h_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0)
      save_shot(s);
    else
      log::error("screenshot " + pending_shot_.string() + " failed: " + sdl_error());
    if (s) SDL_FreeSurface(s);
    pending_shot_.clear();
  }
  SDL_RenderPresent(renderer_);
  log_first_frame();
}

void SdlBackend::wait_for_next_frame() {
  // Pace to 60 frames per second by sleeping, even where the display does not wait for vsync.
  const std::uint64_t freq = SDL_GetPerformanceFrequency();
  const auto step = static_cast<std::uint64_t>(freq * kFrameSeconds);
  next_frame_ += step;
  std::uint64_t now = SDL_GetPerformanceCounter();
  if (now >= next_frame_) {
    // Fell behind: start afresh instead of rushing frames to catch up.
    next_frame_ = now;
    return;
  }
  auto ms = static_cast<Uint32>((next_frame_ - now) * 1000 / freq);
  if (ms > 0) SDL_Delay(ms);
}

float SdlBackend::frame_seconds() {
  std::uint64_t now = SDL_GetPerformanceCounter();
  double d = static_cast<double>(now - last_counter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  last_counter_ = now;
  return static_cast<float>(d);
}

TexturePtr SdlBackend::load_texture(const std::filesystem::path& file) {
  if (soft_) {
    auto tex = std::make_shared<Texture>();
    tex->name = file.stem().string();
    auto decode = [file](soft::Image& img, int shrink) {
      SDL_Surface* s = IMG_Load(file.string().c_str());
      if (!s) {
        log::error("cannot read picture " + file.string() + ": " + std::string(IMG_GetError()));
        return false;
      }
      bool ok = to_image(s, img, shrink);
      SDL_FreeSurface(s);
      if (!ok) log::error("cannot convert picture " + file.string() + ": " + sdl_error());
      return ok;
    };
    int w = 0, h = 0;
    soft::SoftTexture* st = nullptr;
    if (png_size(file, w, h)) {
      // Decoded when first drawn: a scene's pictures cost nothing until they show.
      st = new soft::SoftTexture(w, h, decode);
    } else {
      soft::Image img;
      if (!decode(img, 1)) return nullptr;
      st = new soft::SoftTexture(std::move(img));
    }
    tex->width = st->width();
    tex->height = st->height();
    tex->native = std::shared_ptr<void>(st, destroy_soft_texture);
    return tex;
  }
  if (!renderer_) return nullptr;
  SDL_Surface* s = IMG_Load(file.string().c_str());
  if (!s) {
    log::error("cannot read picture " + file.string() + ": " + std::string(IMG_GetError()));
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  auto tex = std::make_shared<Texture>();
  tex->width = s->w;
  tex->height = s->h;
  tex->name = file.stem().string();
  SDL_FreeSurface(s);
  if (!t) {
    log::error("cannot upload picture " + file.string() + ": " + sdl_error());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  tex->native = std::shared_ptr<void>(t, destroy_texture);
  return tex;
}

TTF_Font* SdlBackend::font(int px, bool bold) {
  auto key = std::make_pair(px, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = ttf_open_ ? TTF_OpenFont(assets::font(bold).string().c_str(), px) : nullptr;
  if (!f && ttf_open_) log::error("cannot open font " + assets::font(bold).string() + ": " + TTF_GetError());
  fonts_[key] = f;
  return f;
}

TexturePtr SdlBackend::render_text(const std::string& text, const TextStyle& style) {
  TTF_Font* f = font(style.pixel_size, style.bold);
  if (!f || (!renderer_ && !soft_)) return nullptr;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(std::max(0, style.wrap_width)));
  if (!s) {
    log::error("cannot draw text \"" + text + "\": " + std::string(TTF_GetError()));
    return nullptr;
  }
  if (soft_) {
    soft::Image img;
    bool ok = to_image(s, img);
    SDL_FreeSurface(s);
    if (!ok) return nullptr;
    auto tex = std::make_shared<Texture>();
    tex->width = img.w;
    tex->height = img.h;
    tex->name = text;
    tex->native = std::shared_ptr<void>(new soft::SoftTexture(std::move(img)), destroy_soft_texture);
    return tex;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  auto tex = std::make_shared<Texture>();
  tex->width = s->w;
  tex->height = s->h;
  tex->name = text;
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  tex->native = std::shared_ptr<void>(t, destroy_texture);
  return tex;
}

ClipPtr SdlBackend::load_clip(const std::filesystem::path& file) {
  // The length comes from the file's header, so timings hold at once; the samples are
  // decoded for the mixer when the clip is first played.
  auto info = read_wav_info(file);
  if (!info) {
    log::error("cannot read sound " + file.string());
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = file.stem().string();
  clip->length = info->seconds;
  auto* data = new ClipData{file};
  clip->native = std::shared_ptr<void>(data, [](void* p) {
    auto* d = static_cast<ClipData*>(p);
    if (d->chunk && SDL_WasInit(SDL_INIT_AUDIO)) Mix_FreeChunk(d->chunk);
    delete d;
  });
  return clip;
}

void SdlBackend::play_clip(const AudioClip& clip, float volume) {
  if (!clip.native || !audio_ready()) return;
  auto* data = static_cast<ClipData*>(clip.native.get());
  if (!data->chunk && !data->failed) {
    data->chunk = Mix_LoadWAV(data->file.string().c_str());
    if (!data->chunk) {
      data->failed = true;
      log::error("cannot read sound " + data->file.string() + ": " + std::string(Mix_GetError()));
    }
  }
  if (!data->chunk) return;
  Mix_Chunk* chunk = data->chunk;
  int ch = Mix_PlayChannel(-1, chunk, 0);
  if (ch < 0) {
    Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
    ch = Mix_PlayChannel(-1, chunk, 0);
  }
  if (ch < 0) {
    log::warning("sound " + clip.name + " not played: " + std::string(Mix_GetError()));
    return;
  }
  Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool SdlBackend::open_url(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

bool SdlBackend::screenshot(const std::filesystem::path& file) {
  if (!renderer_ && !soft_) return false;
  pending_shot_ = file;
  return true;
}

void SdlBackend::set_screen_sleep(bool allowed) {
  if (allowed)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

std::string SdlBackend::system_language() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  std::string lang;
  if (locales && locales[0].language) lang = locales[0].language;
  SDL_free(locales);
  return lang;
}

}  // namespace engine
