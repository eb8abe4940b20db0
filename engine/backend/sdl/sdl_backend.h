#pragma once
// The desktop and mobile backend: an SDL2 window and renderer, SDL2_mixer sound, mouse and touch.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/backend.h"

struct SDL_Window;
struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;

namespace engine {

struct SdlConfig {
  int width = 720;
  int height = 1280;
  bool fullscreen = false;
  std::string title = "Mindquarry";
  std::filesystem::path icon;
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

  const char* name() const override { return "sdl"; }
  int screen_width() const override { return view_w_; }
  int screen_height() const override { return view_h_; }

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
  void update_view();
  void open_audio();
  TTF_Font* font(int px, bool bold);

  SdlConfig config_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool audio_open_ = false;
  bool ttf_open_ = false;
  int out_w_ = 0, out_h_ = 0;         // drawable size
  int view_x_ = 0, view_w_ = 0, view_h_ = 0;  // portrait area inside it
  float dpi_scale_ = 1;               // drawable pixels per window point
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::uint64_t last_counter_ = 0;
  std::uint64_t next_frame_ = 0;
  bool first_frame_ = true;
  std::filesystem::path pending_shot_;
  DrawList shown_;
  bool redraw_ = true;
  std::vector<float> xy_, uv_;
  std::vector<int> indices_;
  std::vector<unsigned char> colors_;
};

}  // namespace engine
