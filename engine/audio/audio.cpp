/*
 * Hands one-shot clips to the running game's backend, tracing each by its label, or by its name
 * when the label is empty; the position plays no part, and a null pointer is logged rather than
 * played.
 */
#include "engine/audio/audio.h"

#include <cstdio>

#include "engine/backend/backend.h"
#include "engine/core/game.h"
#include "engine/core/log.h"

namespace engine::audio {

void play_clip_at_point(const AudioClip& clip, Vec3 /*point*/, float volume) {
  if (log::tracing()) {
    char v[32];
    std::snprintf(v, sizeof v, "%.2f", volume);
    log::trace("play " + (clip.label.empty() ? clip.name : clip.label) + " volume " + v);
  }
  Game::get().backend().play_clip(clip, volume);
}

void play_clip_at_point(const ClipPtr& clip, Vec3 point, float volume) {
  if (!clip) {
    log::error("play: no clip");
    return;
  }
  play_clip_at_point(*clip, point, volume);
}

}  // namespace engine::audio
