#pragma once
// One-shot playback: every sound the game makes is a clip played once, overlapping freely.
#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"

namespace engine::audio {

// Plays `clip` once at `point` (the listener is the main camera, so it is heard as is).
void play_clip_at_point(const AudioClip& clip, Vec3 point, float volume = 1);
void play_clip_at_point(const ClipPtr& clip, Vec3 point, float volume = 1);

}  // namespace engine::audio
