/*
 * Mixes a fixed pool of voices into 16-bit output. `play` claims an idle voice, `mix` advances the
 * busy ones and switches each off as its clip ends, and `halt` resets them all. One mutex guards
 * the voices, so whatever holds it also holds up the audio thread.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {
// The gain of full volume; volume 0.5 gives 16384, which turns a sample of 1000 into 500. The
// largest product, -32768 * 32768, still fits in 32 bits, and so do 64 full-scale voices added
// together.
constexpr std::int32_t kUnity = 32768;
}  // namespace

Mixer::Mixer(int channels) : channels_(std::max(1, channels)), voices_(kVoices) {
  // A usual device buffer, so the audio thread does not allocate in its first calls.
  sum_.reserve(4096 * static_cast<std::size_t>(channels_));
}

bool Mixer::play(MixSamplesPtr clip, float volume) {
  if (!clip || clip->channels <= 0) return false;
  // NaN is caught first because clamping would not replace it, and `lround` has no meaningful
  // result for it.
  const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  MixSamplesPtr old;  // freed after the lock is let go
  std::lock_guard<std::mutex> lock(mutex_);
  auto free_voice = std::find_if(voices_.begin(), voices_.end(), [](const Voice& voice) { return !voice.on; });
  if (free_voice == voices_.end()) return false;
  old = std::exchange(free_voice->clip, std::move(clip));
  free_voice->frame = 0;
  free_voice->gain = static_cast<std::int32_t>(std::lround(v * kUnity));
  free_voice->on = true;
  return true;
}

void Mixer::halt() {
  // Declared before the lock, so it is destroyed after it and the samples are freed without
  // holding up `mix`.
  std::vector<MixSamplesPtr> old;
  std::lock_guard<std::mutex> lock(mutex_);
  for (Voice& voice : voices_) {
    if (voice.clip) old.push_back(std::move(voice.clip));
    voice = Voice{};
  }
}

int Mixer::playing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& voice) { return voice.on; }));
}

void Mixer::mix(std::int16_t* out, std::size_t frames) {
  const auto channels = static_cast<std::size_t>(channels_);
  std::lock_guard<std::mutex> lock(mutex_);
  // Most of the time nothing plays: the device, asking dozens of times a second, gets silence
  // without a sum.
  if (std::none_of(voices_.begin(), voices_.end(), [](const Voice& voice) { return voice.on; })) {
    std::fill_n(out, frames * channels, std::int16_t{0});
    return;
  }
  sum_.assign(frames * channels, 0);
  for (Voice& voice : voices_) {
    if (!voice.on) continue;
    const MixSamples& clip = *voice.clip;
    const auto clip_channels = static_cast<std::size_t>(clip.channels);
    // The inner minimum keeps the subtraction from wrapping below zero. With 100 frames left and
    // 1024 asked for, 100 are added and the rest of the sum is left as it was.
    const std::size_t count = std::min(frames, clip.frames() - std::min(voice.frame, clip.frames()));
    const std::int16_t* in = clip.samples.data() + voice.frame * clip_channels;
    if (clip_channels == channels) {
      for (std::size_t i = 0; i < count * channels; ++i) sum_[i] += (in[i] * voice.gain) / kUnity;
    } else {
      for (std::size_t f = 0; f < count; ++f) {
        const std::int32_t s = (in[f * clip_channels] * voice.gain) / kUnity;
        for (std::size_t c = 0; c < channels; ++c) sum_[f * channels + c] += s;
      }
    }
    voice.frame += count;
    if (voice.frame >= clip.frames()) voice.on = false;
  }
  for (std::size_t i = 0; i < sum_.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum_[i], INT16_MIN, INT16_MAX));
}

}  // namespace engine
