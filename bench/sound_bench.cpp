// Cost of one device buffer from the mixer: 1024 stereo frames with eight mono clips sounding,
// the work the audio thread does every 23 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/audio/mixer.h"

using namespace engine;

namespace {

void BM_MixBuffer8Voices(benchmark::State& state) {
  auto clip = std::make_shared<MixSamples>();
  clip->channels = 1;
  clip->samples.resize(44100 * 10);
  for (std::size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = static_cast<std::int16_t>(i * 37);
  Mixer mixer(2);
  std::vector<std::int16_t> out(2 * 1024);
  for (auto _ : state) {
    // Once every 430 buffers, when the clips have ended.
    if (mixer.playing() == 0)
      for (int v = 0; v < 8; ++v) mixer.play(clip, 0.1f * static_cast<float>(v + 1));
    mixer.mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixBuffer8Voices);

}  // namespace
