// WAV headers, true and lying: a clip's length comes from its header, so a header the file
// does not bear out is refused instead of giving a clip hours long.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/wav_info.h"

using namespace engine;

namespace {

// The low byte goes first and each cast keeps eight bits: 16000 is 0x3E80, so it becomes 80 3E 00
// 00.
std::string u32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string u16(std::uint16_t v) { return {char(v), char(v >> 8)}; }
// `claimed` is written as given and may differ from the body's size, which is how a row lies. The
// pad byte after an odd body is stored but not claimed: "abc" claims 3 and takes 4.
std::string chunk(const std::string& id, const std::string& body, std::uint32_t claimed) {
  return id + u32(claimed) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
std::string chunk(const std::string& id, const std::string& body) {
  return chunk(id, body, static_cast<std::uint32_t>(body.size()));
}
// 16-bit mono PCM at 8000 Hz: 16000 bytes a second.
std::string fmt(std::uint16_t channels = 1, std::uint32_t rate = 8000, std::uint32_t byte_rate = 16000) {
  return chunk("fmt ", u16(1) + u16(channels) + u32(rate) + u32(byte_rate) + u16(2) + u16(16));
}
// The outer size counts the four letters of WAVE plus the chunks as they really are, so a lie sits
// in a chunk's own size.
std::string riff(const std::string& chunks) { return "RIFF" + u32(4 + chunks.size()) + "WAVE" + chunks; }

struct Row {
  const char* what;
  std::string bytes;
  float seconds;        // when read
  std::string problem;  // when refused
};

TEST(WavInfo, HeadersTheFileBearsOutAreReadOthersRefused) {
  const std::string second(16000, '\0');
  // The sizes held are what follows the header of the lying chunk. Of 1000 bytes, 12 go to RIFF
  // and WAVE, 24 to the format and 8 to the data header, which leaves 956. After the junk header
  // come 2 bytes of body, 24 of format and 8 + 16000 of data: 16034.
  const std::vector<Row> rows = {
      {"one second", riff(fmt() + chunk("data", second)), 1.0f, ""},
      {"a list chunk after the samples", riff(fmt() + chunk("data", second) + chunk("LIST", "INFOabc")), 1.0f, ""},
      {"an odd-sized chunk before the format", riff(chunk("junk", "abc") + fmt() + chunk("data", second)), 1.0f, ""},
      {"data size claims 4 GB", riff(fmt() + chunk("data", second, 0xFFFFFFF0u)), 0,
       "its header claims 4294967280 bytes of data but the file holds only 16000"},
      {"cut short", riff(fmt() + chunk("data", second)).substr(0, 1000), 0,
       "its header claims 16000 bytes of data but the file holds only 956"},
      {"a chunk claims past the end", riff(chunk("junk", "ab", 0x7FFFFFFFu) + fmt() + chunk("data", second)), 0,
       "its header claims 2147483647 bytes of junk but the file holds only 16034"},
      {"no channels", riff(fmt(0) + chunk("data", second)), 0,
       "a format of 0 channels at 8000 Hz, 16000 bytes a second"},
      {"no bytes a second", riff(fmt(1, 8000, 0) + chunk("data", second)), 0,
       "a format of 1 channels at 8000 Hz, 0 bytes a second"},
      {"samples before their format", riff(chunk("data", second) + fmt()), 0, "samples before their format"},
      {"no samples", riff(fmt()), 0, "no samples"},
      {"not a WAV", std::string("OggS") + std::string(100, 'x'), 0, "not a WAV file"},
      {"empty", "", 0, "not a WAV file"},
  };
  const auto file = std::filesystem::temp_directory_path() / ("mq_wav_" + std::to_string(::getpid()) + ".wav");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the file is read. Truncating drops what a longer earlier row left.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << row.bytes;
    std::string problem;
    auto info = read_wav_info(file, &problem);
    if (row.problem.empty()) {
      ASSERT_TRUE(info) << problem;
      EXPECT_NEAR(info->seconds, row.seconds, 1e-4);
    } else {
      EXPECT_FALSE(info);
      EXPECT_EQ(problem, row.problem);
    }
  }
  // With the file gone the same path stands for a missing one, and the problem is then the
  // system's own message.
  std::filesystem::remove(file);
  std::string problem;
  EXPECT_FALSE(read_wav_info(file, &problem));
  EXPECT_EQ(problem, "No such file or directory");
}

}  // namespace
