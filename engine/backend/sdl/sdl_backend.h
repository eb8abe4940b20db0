#pragma once
// The desktop and mobile backend: an SDL2 window and sound, mouse and touch, pacing;
// frames go to the renderer it picked.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/backend/sdl/text_fonts.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/placement.h"

struct SDL_Window;
struct SDL_Surface;

namespace engine {

class SdlSound;

// How frames are drawn: through the graphics card, on the CPU, or whichever suits
// the machine (the CPU when there is no card, or only a software GL driver).
enum class RendererChoice { Auto, Gpu, Software };

struct SdlConfig {
  // 0: the game's portrait shape fitted to the desktop.
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  std::string title = "Mindquarry";
  std::filesystem::path icon;
  RendererChoice renderer = RendererChoice::Auto;
  // When the process began, for the first-frame figure in the log.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(SdlConfig config);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // False when no window could be made; the reason is in the log.
  bool ok() const { return renderer_ != nullptr; }
  // The renderer drawing the frames.
  const FrameRenderer* renderer() const { return renderer_.get(); }

  const char* name() const override { return "sdl"; }
  int screen_width() const override { return view_.w; }
  int screen_height() const override { return view_.h; }

  bool poll(Input& input) override;
  void present(const DrawList& list) override;
  void wait_for_next_frame() override;
  float frame_seconds() override;

  TexturePtr load_texture(const std::filesystem::path& file) override;
  TexturePtr render_text(const std::string& text, const TextStyle& style) override;
  ClipPtr load_clip(const std::filesystem::path& file) override;
  void play_clip(const AudioClip& clip, float volume) override;

  bool open_url(const std::string& url) override;
  bool screenshot(const std::filesystem::path& file) override;
  void set_screen_sleep(bool allowed) override;
  std::string system_language() override;

  Vec2 window_to_screen(Vec2 window) const override;

 private:
  bool open_window(bool gl);
  void update_view();
  void save_shot(SDL_Surface* frame);
  void log_first_frame();

  SdlConfig config_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<FrameRenderer> renderer_;
  std::thread icon_thread_;      // reads the icon; joined when the window is made
  SDL_Surface* icon_ = nullptr;  // written by that thread before it finishes
  std::unique_ptr<SdlSound> sound_;  // none without a window
  ViewRect view_;        // the game's area in the drawable
  float dpi_scale_ = 1;  // drawable pixels per window point
  TextFonts fonts_;
  std::uint64_t last_counter_ = 0;
  std::uint64_t next_frame_ = 0;
  bool first_frame_ = true;
  std::filesystem::path pending_shot_;
};

}  // namespace engine
