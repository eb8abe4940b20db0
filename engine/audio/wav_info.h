#pragma once
// Reads a WAV file's header to learn its length without decoding it.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct WavInfo {
  int sample_rate = 0;
  int channels = 0;
  int bits = 0;
  float seconds = 0;
};

// Nothing for a file that is not a sound the header describes truly: not a WAV, a format
// that does not add up, or samples the file does not hold (a lying size would give a clip
// hours long). `problem`, when given, says which.
std::optional<WavInfo> read_wav_info(const std::filesystem::path& file, std::string* problem = nullptr);

}  // namespace engine
