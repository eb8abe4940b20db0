/*
 * Takes the place of real devices by measuring instead of decoding: pictures and clips get their
 * size or length from the file's header, and texts get an estimated size. Presented frames, played
 * clips and opened addresses are recorded for the accessors to read back.
 */
#include "engine/backend/headless/headless_backend.h"

#include <algorithm>

#include "engine/audio/wav_info.h"
#include "engine/core/game.h"
#include "engine/core/log.h"
#include "engine/render/png_header.h"

namespace engine {

void HeadlessBackend::present(const DrawList& list) {
  ++frames_;
  // With recording off the frame still counts; only the copy of the list is saved.
  if (recording_) last_ = list;
}

TexturePtr HeadlessBackend::load_texture(const std::filesystem::path& file) {
  int w = 0, h = 0;
  if (!png_header_size(file, w, h)) return nullptr;
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->name = file.stem().string();
  return t;
}

TexturePtr HeadlessBackend::render_text(const std::string& text, const TextStyle& style) {
  ++texts_rendered_;
  // Roughly the size the real font gives, so layouts behave alike.
  int lines = 1, longest = 0, current = 0;
  // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are passed
  // over.
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      current = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      longest = std::max(longest, ++current);
    }
  }
  auto t = std::make_shared<Texture>();
  t->width = std::max(1, static_cast<int>(longest * style.pixel_size * 0.6f));
  // Only the longest line is taken to wrap. At size 32, 20 characters are 384 pixels wide; wrapped
  // at 200 they add 384 / 200 = 1 line and the width becomes 200.
  if (style.wrap_width > 0 && t->width > style.wrap_width) {
    lines += t->width / style.wrap_width;
    t->width = style.wrap_width;
  }
  t->height = static_cast<int>(lines * style.pixel_size * 1.17f);
  t->name = text;
  return t;
}

ClipPtr HeadlessBackend::load_clip(const std::filesystem::path& file) {
  auto info = read_wav_info(file);
  if (!info) return nullptr;
  auto c = std::make_shared<AudioClip>();
  c->name = file.stem().string();
  c->length = info->seconds;
  return c;
}

void HeadlessBackend::play_clip(const AudioClip& clip, float volume) {
  double now = Game::exists() ? Game::get().time().now() : 0;
  played_.push({clip.name, clip.label, volume, now, clip.length});
}

bool HeadlessBackend::open_url(const std::string& url) {
  urls_.push(url);
  // Runs after the address is recorded, and even when failure is set, which changes only the
  // result.
  if (on_open_url_) on_open_url_(url);
  return !url_fails_;
}

bool HeadlessBackend::screenshot(const std::filesystem::path& file) {
  log::warning("no screenshot in a headless run: " + file.string());
  return false;
}

}  // namespace engine
