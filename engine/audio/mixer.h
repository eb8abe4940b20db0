#pragma once
// Sums the clips that are playing into the sound device's buffer, each at its own volume,
// clamped at the sample limits. It knows no device, so tests can mix without one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// A clip's samples, converted once to the device's rate as signed 16-bit, interleaved. A
// clip whose channels are not the device's has its first heard on every one (mono on stereo).
struct MixSamples {
  int channels = 1;
  std::vector<std::int16_t> samples;
  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};
using MixSamplesPtr = std::shared_ptr<const MixSamples>;

class Mixer {
 public:
  // A fixed number of voices: a burst of clips cannot grow the mixer without bound.
  static constexpr int kVoices = 64;

  // `channels`: the device's, interleaved in the buffers `mix` fills.
  explicit Mixer(int channels);

  // Starts `clip` from its beginning at `volume` (0 to 1). False when every voice is busy.
  bool play(MixSamplesPtr clip, float volume);
  // Silences every voice and lets go of their clips.
  void halt();
  // The voices sounding now.
  int playing() const;
  int channels() const { return channels_; }

  // Fills `out`, `frames` frames of the device's channels, with the sum of the voices; a
  // voice whose clip ends is freed for the next. Runs on the audio thread.
  void mix(std::int16_t* out, std::size_t frames);

 private:
  struct Voice {
    // Kept after the clip ends until the slot is reused, so that the audio thread never
    // frees samples.
    MixSamplesPtr clip;
    std::size_t frame = 0;  // the next to play
    std::int32_t gain = 0;  // volume in 1/32768ths
    bool on = false;
  };

  int channels_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<std::int32_t> sum_;  // the buffer being summed, kept between calls
};

}  // namespace engine
