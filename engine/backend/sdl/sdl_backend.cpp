#include "engine/backend/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/audio/sdl_sound.h"
#include "engine/backend/sdl/png_file.h"
#include "engine/core/log.h"
#include "engine/core/pixel_memory.h"
#include "engine/platform/assets.h"
#include "engine/render/cpu/cpu_renderer.h"
#include "engine/render/gpu/gpu_renderer.h"
#include "engine/render/png_header.h"

namespace engine {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

std::string sdl_error() { return SDL_GetError(); }

// A machine with a graphics card offers a render node.
bool has_render_node() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
// Under the leak checker the drivers SDL opened (GL, X11, sound) stay mapped after it closes
// them, so what they keep is reported by library name, apart from the game's own memory.
void keep_libraries_mapped() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name)
          static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  for (const std::string& n : names) dlopen(n.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void keep_libraries_mapped() {}
#endif

// SDL's blocks (the pixels of every picture read, of text drawn) in pixel memory, kept out of
// the heap of small objects. Only while SDL holds nothing from the allocator before: a block
// must go back to the one it came from.
void use_pixel_memory_in_sdl() {
  if (SDL_GetNumAllocations() != 0) return;
  SDL_SetMemoryFunctions([](std::size_t n) { return pixel_memory::allocate(n); },
                         [](std::size_t count, std::size_t size) {
                           return size != 0 && count > SIZE_MAX / size ? nullptr : pixel_memory::allocate(count * size);
                         },
                         [](void* block, std::size_t n) { return pixel_memory::resize(block, n); },
                         [](void* block) { pixel_memory::release(block); });
}

// SDL's video and events. The game takes no typed text, so X's table of compose
// sequences (half a megabyte parsed while the first frame waits) is skipped; the
// variable is set only meanwhile, so that programs the game opens keep theirs.
bool init_video() {
#if defined(__linux__) && !defined(__ANDROID__)
  const bool own = std::getenv("XCOMPOSEFILE") == nullptr;
  if (own) setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
  bool ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
#if defined(__linux__) && !defined(__ANDROID__)
  if (own) unsetenv("XCOMPOSEFILE");
#endif
  return ok;
}

}  // namespace

SdlBackend::SdlBackend(SdlConfig config) : config_(std::move(config)) {
  use_pixel_memory_in_sdl();
#if defined(__linux__) && !defined(__ANDROID__)
  // Without a session bus, SDL's first bus call (keeping the screen awake) would make
  // libdbus start one by forking this many-threaded process, and such a child can hang
  // for ever on a lock another thread held; the game then never starts. A bus it had to
  // start would keep no screen awake anyway, so none is asked for. Set before any thread.
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 0);
#endif
  // The window's icon is read while the video system starts.
  if (!config_.icon.empty())
    icon_thread_ = std::thread([this, file = config_.icon] {
      std::string error;
      icon_ = read_png(file, error);
      if (!icon_) log::warning("no window icon: " + file.string() + ": " + error);
      SDL_TLSCleanup();  // SDL frees its per-thread data only for threads it made
    });
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Touch reaches the game as the mouse pointer.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  bool video = init_video();
  if (!video) {
    log::error("cannot start the video system: " + sdl_error());
    return;
  }
  // Without a display SDL falls back to drivers that show nothing; a game nobody can see
  // would seem to run, so the window is refused (--headless never comes here).
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    log::error("no display; use --headless");
    return;
  }
  // Without a graphics card, GL would only be a software rasteriser that redraws the
  // whole window every frame; the CPU renderer redraws only what changed.
  RendererChoice choice = config_.renderer;
#if defined(__linux__) && !defined(__ANDROID__)
  if (choice == RendererChoice::Auto && !has_render_node()) choice = RendererChoice::Software;
#endif
  if (choice != RendererChoice::Software) {
    if (!open_window(true)) return;
    renderer_ = GpuRenderer::open(window_, choice == RendererChoice::Auto);
    if (!renderer_) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      choice = RendererChoice::Software;
    }
  }
  if (choice == RendererChoice::Software) {
    if (!window_ && !open_window(false)) return;
    renderer_ = CpuRenderer::open(window_);
    if (!renderer_) return;
  }
  update_view();
  sound_ = std::make_unique<SdlSound>();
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

SdlBackend::~SdlBackend() {
  if (icon_thread_.joinable()) icon_thread_.join();
  if (icon_) SDL_FreeSurface(icon_);
  fonts_.close_all();
  keep_libraries_mapped();
  // After that: closing the sound system unloads its driver.
  sound_.reset();
  renderer_.reset();
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlBackend::update_view() {
  int out_w = 0, out_h = 0;
  renderer_->output_size(out_w, out_h);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  dpi_scale_ = ww > 0 ? static_cast<float>(out_w) / ww : 1;
  view_ = place_view(out_w, out_h);
}

Vec2 SdlBackend::window_to_screen(Vec2 w) const { return window_to_view(view_, dpi_scale_, w); }

bool SdlBackend::poll(Input& input) {
  if (sound_) sound_->ready();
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
          renderer_->invalidate();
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
        if (!e.key.repeat &&
            (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_AC_BACK))
          input.press_back();
        break;
      default:
        break;
    }
  }
  return keep;
}

void SdlBackend::present(const DrawList& list) {
  if (!renderer_) return;
  bool shot = !pending_shot_.empty();
  bool shown = renderer_->draw(list, view_, shot);
  if (shot) save_shot(renderer_->take_capture());
  if (shown) log_first_frame();
}

void SdlBackend::log_first_frame() {
  if (!first_frame_) return;
  first_frame_ = false;
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - config_.started).count();
  log::info("first frame presented after " + std::to_string(ms) + " ms");
}

void SdlBackend::save_shot(SDL_Surface* frame) {
  // Takes the frame: it is freed here.
  std::string error = "nothing was drawn";
  if (frame && write_png(frame, pending_shot_, error))
    log::info("screenshot " + pending_shot_.string());
  else
    log::error("screenshot " + pending_shot_.string() + " failed: " + error);
  if (frame) SDL_FreeSurface(frame);
  pending_shot_.clear();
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
  if (!renderer_) return nullptr;
  auto decode = [file](int shrink, std::string& error) {
    std::string why;
    SDL_Surface* s = read_png(file, why, shrink);
    if (!s) error = "cannot read picture " + file.string() + ": " + why;
    // SDL's per-thread data (an error text) is freed only for threads SDL made; this runs
    // on the renderer's picture reader.
    SDL_TLSCleanup();
    return s;
  };
  auto tex = std::make_shared<Texture>();
  tex->name = file.stem().string();
  int w = 0, h = 0;
  if (png_header_size(file, w, h)) {
    // Read off the main thread: loading a scene does not hold up the frame.
    tex->native = renderer_->make_picture(w, h, decode);
  } else {
    std::string error;
    SDL_Surface* s = decode(1, error);
    if (!s) {
      log::error(error);
      return nullptr;
    }
    w = s->w;
    h = s->h;
    tex->native = renderer_->make_picture(s);
    SDL_FreeSurface(s);
  }
  if (!tex->native) return nullptr;
  tex->width = w;
  tex->height = h;
  return tex;
}

TexturePtr SdlBackend::render_text(const std::string& text, const TextStyle& style) {
  // The font is chosen per text, so a Chinese line draws whole from the fallback font.
  FontFace* f = fonts_.for_text(text, style.pixel_size, style.bold);
  if (!f || !renderer_) return nullptr;
  std::string error;
  SDL_Surface* s = f->render(text, std::max(0, style.wrap_width), error);
  if (!s) {
    log::error("cannot draw text \"" + text + "\": " + error);
    return nullptr;
  }
  auto tex = std::make_shared<Texture>();
  tex->width = s->w;
  tex->height = s->h;
  tex->name = text;
  tex->native = renderer_->make_picture(s);
  SDL_FreeSurface(s);
  if (!tex->native) return nullptr;
  return tex;
}

ClipPtr SdlBackend::load_clip(const std::filesystem::path& file) { return sound_ ? sound_->load(file) : nullptr; }

void SdlBackend::play_clip(const AudioClip& clip, float volume) {
  if (sound_) sound_->play(clip, volume);
}

bool SdlBackend::open_url(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

bool SdlBackend::screenshot(const std::filesystem::path& file) {
  if (!renderer_) return false;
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
