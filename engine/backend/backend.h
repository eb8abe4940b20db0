#pragma once
// What a backend provides: a screen, input, pictures, text, sound and the host's services.
#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/input.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace engine {

struct TextStyle {
  int pixel_size = 32;
  bool bold = false;
  int wrap_width = 0;  // pixels; 0 means one line per '\n'
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual const char* name() const = 0;
  // Drawable size in pixels.
  virtual int screen_width() const = 0;
  virtual int screen_height() const = 0;

  // Feeds this frame's events into `input`; returns false when the host asks to close.
  virtual bool poll(Input& input) = 0;
  virtual void present(const DrawList& list) = 0;
  // Sleeps until the next frame is due; never spins.
  virtual void wait_for_next_frame() = 0;
  // Seconds of wall time since the previous call.
  virtual float frame_seconds() = 0;

  virtual TexturePtr load_texture(const std::filesystem::path& file) = 0;
  virtual TexturePtr render_text(const std::string& text, const TextStyle& style) = 0;
  virtual ClipPtr load_clip(const std::filesystem::path& file) = 0;
  virtual void play_clip(const AudioClip& clip, float volume) = 0;

  virtual bool open_url(const std::string& url) = 0;
  virtual bool screenshot(const std::filesystem::path& file) = 0;
  virtual void set_screen_sleep(bool allowed) = 0;
  // The system's preferred language as a two-letter code, or empty.
  virtual std::string system_language() = 0;
  // A point in window pixels (origin top-left) as game screen pixels (origin bottom-left).
  virtual Vec2 window_to_screen(Vec2 window) const {
    return {window.x, static_cast<float>(screen_height()) - window.y};
  }
};

}  // namespace engine
