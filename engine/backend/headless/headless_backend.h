#pragma once
// The backend without a window or audio device: records what is drawn and which clips play.
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/core/recent_list.h"

namespace engine {

struct PlayedClip {
  std::string name;
  std::string label;
  float volume;
  double time;
  float length;
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(int width = 720, int height = 1280) : width_(width), height_(height) {}

  const char* name() const override { return "headless"; }
  int screen_width() const override { return width_; }
  int screen_height() const override { return height_; }
  void resize(int w, int h) {
    width_ = w;
    height_ = h;
  }

  bool poll(Input&) override { return true; }
  void present(const DrawList& list) override;
  void wait_for_next_frame() override {}
  float frame_seconds() override { return 1.0f / 60.0f; }

  TexturePtr load_texture(const std::filesystem::path& file) override;
  TexturePtr render_text(const std::string& text, const TextStyle& style) override;
  ClipPtr load_clip(const std::filesystem::path& file) override;
  void play_clip(const AudioClip& clip, float volume) override;

  bool open_url(const std::string& url) override;
  bool screenshot(const std::filesystem::path& file) override;
  void set_screen_sleep(bool allowed) override { screen_sleep_ = allowed; }
  std::string system_language() override { return language_; }
  void set_system_language(std::string l) { language_ = std::move(l); }

  // What the last presented frame drew, back to front.
  const DrawList& last_frame() const { return last_; }
  // The most recent clips and addresses, oldest first; a long run forgets the oldest.
  static constexpr std::size_t kRecordKept = 1024;
  const std::vector<PlayedClip>& played() const { return played_.items(); }
  std::size_t clips_played_total() const { return played_.total(); }
  void clear_played() { played_.clear(); }
  const std::vector<std::string>& opened_urls() const { return urls_.items(); }
  // Makes opening addresses fail, as on a device without a store.
  void set_open_url_fails(bool fails) { url_fails_ = fails; }
  // Runs as an address is handed over, to see what the game had done by then.
  void set_on_open_url(std::function<void(const std::string&)> fn) { on_open_url_ = std::move(fn); }
  bool screen_sleep() const { return screen_sleep_; }
  std::size_t frames_presented() const { return frames_; }
  // Texts drawn into textures so far.
  std::size_t texts_rendered() const { return texts_rendered_; }
  // Keeps recording cheap in benchmarks.
  void set_recording(bool on) { recording_ = on; }

 private:
  int width_, height_;
  DrawList last_;
  RecentList<PlayedClip> played_{kRecordKept};
  RecentList<std::string> urls_{kRecordKept};
  bool url_fails_ = false;
  std::function<void(const std::string&)> on_open_url_;
  bool screen_sleep_ = true;
  bool recording_ = true;
  std::size_t frames_ = 0;
  std::size_t texts_rendered_ = 0;
  std::string language_;
};

}  // namespace engine
