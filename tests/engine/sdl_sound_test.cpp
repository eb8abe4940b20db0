// The window's sound on SDL's file-writing driver: a clip read, converted to the device's
// rate and mixed at its volume ends up in the file; a clip SDL cannot read is silent and
// said once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/sdl_sound.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

std::string u32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string u16(std::uint16_t v) { return {char(v), char(v >> 8)}; }

// 16-bit at 22050 Hz, every sample `level`; `format` 1 is plain PCM.
std::string wav(std::int16_t level, int frames, std::uint16_t format = 1, std::uint16_t channels = 1) {
  std::string data;
  for (int i = 0; i < frames * channels; ++i) data += u16(static_cast<std::uint16_t>(level));
  const std::string fmt = "fmt " + u32(16) + u16(format) + u16(channels) + u32(22050) + u32(22050u * 2 * channels) +
                          u16(static_cast<std::uint16_t>(2 * channels)) + u16(16);
  const std::string chunks = fmt + "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
  return "RIFF" + u32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

class SdlSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_echo(false);
    log::clear();
    std::filesystem::create_directories(dir_);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir_ / "out.raw").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove_all(dir_);
    log::set_echo(true);
  }
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  static std::string logged() {
    std::string all;
    for (const log::Line& line : log::recent()) all += line.text + "\n";
    return all;
  }
  static bool wait_ready(SdlSound& sound) {
    for (int i = 0; i < 500 && !sound.ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sound.ready();
  }
  std::vector<std::int16_t> written() {
    std::ifstream in(dir_ / "out.raw", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
  }

  std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("mq_sound_" + std::to_string(::getpid()));
};

TEST_F(SdlSoundTest, AClipIsConvertedToTheDeviceAndMixedAtItsVolume) {
  {
    SdlSound sound;
    ClipPtr clip = sound.load(write("tone.wav", wav(8000, 2205)));
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length, 0.1f, 1e-4);
    ASSERT_TRUE(wait_ready(sound)) << logged();
    sound.play(*clip, 0.5f);
    // The game lets go of the clip at once; it still plays to its end.
    clip.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  EXPECT_FALSE(log::contains_fragment("sound")) << logged();
  // 44.1 kHz stereo: the 0.1 s clip is 4410 frames, on both channels, at half its level.
  const std::vector<std::int16_t> out = written();
  std::vector<std::int16_t> heard;
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    ASSERT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
    if (out[i] != 0) heard.push_back(out[i]);
  }
  EXPECT_NEAR(static_cast<double>(heard.size()), 4410, 20);
  ASSERT_FALSE(heard.empty());
  std::nth_element(heard.begin(), heard.begin() + heard.size() / 2, heard.end());
  EXPECT_NEAR(heard[heard.size() / 2], 4000, 40);
}

struct Conversion {
  const char* what;
  std::uint16_t clip_channels;
  int frequency;
  int device_channels;
  int channels;  // kept
  std::size_t frames;
};

TEST_F(SdlSoundTest, ClipsAreConvertedToTheDeviceObtained) {
  // 0.1 s at 22050 Hz.
  const std::vector<Conversion> rows = {
      {"mono to 44.1 kHz stereo stays mono", 1, 44100, 2, 1, 4410},
      {"mono to a 48 kHz device", 1, 48000, 2, 1, 4800},
      {"mono to a mono device", 1, 44100, 1, 1, 4410},
      {"stereo to a stereo device", 2, 44100, 2, 2, 4410},
      {"stereo to a mono device", 2, 22050, 1, 1, 2205},
      {"mono to six channels", 1, 44100, 6, 6, 4410},
  };
  for (const Conversion& row : rows) {
    SCOPED_TRACE(row.what);
    std::string error;
    MixSamplesPtr samples = read_mix_samples(write("c.wav", wav(8000, 2205, 1, row.clip_channels)), row.frequency,
                                             row.device_channels, error);
    ASSERT_TRUE(samples) << error;
    EXPECT_EQ(samples->channels, row.channels);
    EXPECT_NEAR(static_cast<double>(samples->frames()), static_cast<double>(row.frames), 4);
    // The level holds away from the ends, whatever the resampler does there.
    const std::size_t middle = samples->frames() / 2 * static_cast<std::size_t>(row.channels);
    EXPECT_NEAR(samples->samples[middle], 8000, 100);
  }
}

TEST_F(SdlSoundTest, AClipThatCannotBeReadIsSilentAndSaidOnce) {
  SdlSound sound;
  // The header is true, but its samples are in a format SDL does not read.
  const auto odd = write("odd.wav", wav(1000, 100, 0x55));
  ClipPtr clip = sound.load(odd);
  ASSERT_TRUE(clip);
  ASSERT_TRUE(wait_ready(sound));
  sound.play(*clip, 1);
  sound.play(*clip, 1);
  EXPECT_EQ(log::count_prefix("cannot read sound " + odd.string() + ": "), 1u);
  // A header that claims more than the file holds gives no clip.
  std::string cut = wav(1000, 100);
  cut.resize(cut.size() - 50);
  const auto short_file = write("short.wav", cut);
  EXPECT_FALSE(sound.load(short_file));
  EXPECT_TRUE(log::contains("cannot read sound " + short_file.string() +
                            ": its header claims 200 bytes of data but the file holds only 150"));
}

}  // namespace
