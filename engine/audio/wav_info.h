#pragma once
// Reads a WAV file's header to learn its length without decoding it.
#include <filesystem>
#include <optional>

namespace engine {

struct WavInfo {
  int sample_rate = 0;
  int channels = 0;
  int bits = 0;
  float seconds = 0;
};

std::optional<WavInfo> read_wav_info(const std::filesystem::path& file);

}  // namespace engine
