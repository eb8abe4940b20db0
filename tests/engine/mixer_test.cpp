// The mixer on its own, without a sound device: voices summed at their volumes, clamped,
// ended mid-buffer, halted, and clips the game drops while they sound.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/audio/mixer.h"

using namespace engine;

namespace {

MixSamplesPtr clip(std::vector<std::int16_t> samples, int channels = 1) {
  auto c = std::make_shared<MixSamples>();
  c->channels = channels;
  c->samples = std::move(samples);
  return c;
}
MixSamplesPtr level(std::int16_t value, std::size_t frames) { return clip(std::vector<std::int16_t>(frames, value)); }

std::vector<std::int16_t> mix(Mixer& mixer, std::size_t frames) {
  // Filled with noise first: every sample must be written.
  std::vector<std::int16_t> out(frames * static_cast<std::size_t>(mixer.channels()), 12345);
  mixer.mix(out.data(), frames);
  return out;
}

struct Voice {
  std::int16_t level;
  float volume;
};
struct Row {
  const char* what;
  std::vector<Voice> voices;
  std::int16_t heard;
};

TEST(Mixer, VoicesAreSummedAtTheirVolumesAndClampedAtTheLimits) {
  const std::vector<Row> rows = {
      {"one voice at full volume", {{1000, 1}}, 1000},
      {"two voices with volumes", {{1000, 1}, {2000, 0.5f}}, 2000},
      {"a quarter of a negative level", {{-8000, 0.25f}}, -2000},
      {"silent at volume 0", {{1000, 0}}, 0},
      {"a volume above 1 is 1", {{1000, 3}}, 1000},
      {"a volume below 0 is 0", {{1000, -1}}, 0},
      {"no volume is silence", {{1000, NAN}}, 0},
      {"loud voices stop at the top", {{30000, 1}, {30000, 1}}, INT16_MAX},
      {"and at the bottom", {{-30000, 1}, {-30000, 1}, {-32768, 1}}, INT16_MIN},
      {"a loud sum brought back by a quiet voice", {{30000, 1}, {30000, 1}, {-32768, 1}}, 27232},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Mixer mixer(2);
    for (const Voice& v : row.voices) ASSERT_TRUE(mixer.play(level(v.level, 64), v.volume));
    // Mono is heard the same on both channels.
    for (std::int16_t s : mix(mixer, 16)) ASSERT_EQ(s, row.heard);
  }
}

TEST(Mixer, ChannelsOfAClipWithTheDevicesStayApart) {
  Mixer stereo(2);
  ASSERT_TRUE(stereo.play(clip({100, -200, 300, -400}, 2), 1));
  EXPECT_EQ(mix(stereo, 3), (std::vector<std::int16_t>{100, -200, 300, -400, 0, 0}));
  Mixer mono(1);
  ASSERT_TRUE(mono.play(clip({7, 8, 9}), 1));
  EXPECT_EQ(mix(mono, 4), (std::vector<std::int16_t>{7, 8, 9, 0}));
}

TEST(Mixer, AVoiceEndingMidBufferLeavesSilenceAndItsSlot) {
  Mixer mixer(1);
  ASSERT_TRUE(mixer.play(clip({1, 2, 3, 4, 5}), 1));
  ASSERT_TRUE(mixer.play(clip({10, 10}), 1));
  EXPECT_EQ(mix(mixer, 3), (std::vector<std::int16_t>{11, 12, 3}));
  EXPECT_EQ(mixer.playing(), 1);
  // The long one carries on where it was, then ends inside the buffer.
  EXPECT_EQ(mix(mixer, 4), (std::vector<std::int16_t>{4, 5, 0, 0}));
  EXPECT_EQ(mixer.playing(), 0);
  EXPECT_EQ(mix(mixer, 2), (std::vector<std::int16_t>{0, 0}));
}

TEST(Mixer, VoicesAreCappedAndTheirSlotsReused) {
  Mixer mixer(1);
  for (int i = 0; i < Mixer::kVoices; ++i) ASSERT_TRUE(mixer.play(level(1, 2), 1)) << i;
  EXPECT_FALSE(mixer.play(level(1, 2), 1));
  EXPECT_EQ(mix(mixer, 1), (std::vector<std::int16_t>{Mixer::kVoices}));
  mix(mixer, 1);
  EXPECT_EQ(mixer.playing(), 0);
  for (int i = 0; i < Mixer::kVoices; ++i) ASSERT_TRUE(mixer.play(level(2, 1), 1)) << i;
  EXPECT_EQ(mix(mixer, 1), (std::vector<std::int16_t>{2 * Mixer::kVoices}));
}

TEST(Mixer, HaltSilencesEveryVoiceAndLetsGoOfTheClips) {
  Mixer mixer(2);
  MixSamplesPtr a = level(1000, 100);
  ASSERT_TRUE(mixer.play(a, 1));
  ASSERT_TRUE(mixer.play(a, 0.5f));
  mix(mixer, 10);
  EXPECT_EQ(a.use_count(), 3);
  mixer.halt();
  EXPECT_EQ(mixer.playing(), 0);
  EXPECT_EQ(a.use_count(), 1);
  for (std::int16_t s : mix(mixer, 10)) ASSERT_EQ(s, 0);
  // A clip played after the halt starts from its beginning.
  ASSERT_TRUE(mixer.play(clip({5, 6}), 1));
  EXPECT_EQ(mix(mixer, 3), (std::vector<std::int16_t>{5, 5, 6, 6, 0, 0}));
}

TEST(Mixer, AClipDroppedWhileItPlaysSoundsToTheEnd) {
  Mixer mixer(1);
  MixSamplesPtr c = clip({1, 2, 3, 4});
  std::weak_ptr<const MixSamples> watch = c;
  ASSERT_TRUE(mixer.play(std::move(c), 1));
  EXPECT_EQ(mix(mixer, 2), (std::vector<std::int16_t>{1, 2}));
  EXPECT_EQ(mix(mixer, 4), (std::vector<std::int16_t>{3, 4, 0, 0}));
  // The samples are let go by the main thread when the slot is taken, not by the audio thread.
  EXPECT_FALSE(watch.expired());
  mixer.halt();
  EXPECT_TRUE(watch.expired());
}

TEST(Mixer, ClipsPlayedAndDroppedWhileTheAudioThreadMixes) {
  Mixer mixer(2);
  std::atomic<bool> stop{false};
  std::atomic<bool> wrong{false};
  std::thread audio([&] {
    std::vector<std::int16_t> out(2 * 256);
    while (!stop) {
      mixer.mix(out.data(), 256);
      // Every clip is one level at full volume: a freed clip would read garbage.
      for (std::int16_t s : out)
        if (s % 100 != 0) wrong = true;
    }
  });
  for (int i = 0; i < 3000; ++i) {
    mixer.play(level(100, 1 + static_cast<std::size_t>(i % 700)), 1);
    if (i % 500 == 0) mixer.halt();
  }
  stop = true;
  audio.join();
  EXPECT_FALSE(wrong);
}

}  // namespace
