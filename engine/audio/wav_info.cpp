/*
 * Works out a WAV file's duration by walking its chunks up to the first data chunk, without
 * reading the samples. The format chunk must come before the data, because the duration is the
 * data's size divided by the format's byte rate; other chunks are skipped.
 */
#include "engine/audio/wav_info.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {
namespace {
// Reads little-endian whatever the host's byte order. The top byte is widened to unsigned first,
// since shifting 0x80 or more by 24 would reach an int's sign bit.
std::uint32_t u32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::optional<WavInfo> fail(std::string* problem, std::string why) {
  if (problem) *problem = std::move(why);
  return std::nullopt;
}
}  // namespace

std::optional<WavInfo> read_wav_info(const std::filesystem::path& file, std::string* problem) {
  std::error_code ec;
  const std::uintmax_t file_size = std::filesystem::file_size(file, ec);
  if (ec) return fail(problem, ec.message());
  std::ifstream in(file, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
    return fail(problem, "not a WAV file");
  WavInfo info;
  std::uint32_t byte_rate = 0;
  std::uintmax_t at = 12;  // where the next chunk starts
  unsigned char chunk[8];
  // Seeks from `at` rather than from where the last read stopped, so a format chunk longer than
  // the 16 bytes read below is still passed whole.
  while (in.seekg(static_cast<std::streamoff>(at)) && in.read(reinterpret_cast<char*>(chunk), 8)) {
    const std::uint32_t size = u32(chunk + 4);
    at += 8;
    if (size > file_size - at) {
      return fail(problem, "its header claims " + std::to_string(size) + " bytes of " +
                               std::string(reinterpret_cast<char*>(chunk), 4) + " but the file holds only " +
                               std::to_string(file_size - at));
    }
    if (!std::memcmp(chunk, "fmt ", 4)) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return fail(problem, "a damaged format chunk");
      info.channels = u16(fmt + 2);
      info.sample_rate = static_cast<int>(u32(fmt + 4));
      byte_rate = u32(fmt + 8);
      info.bits = u16(fmt + 14);
      if (info.channels == 0 || info.sample_rate <= 0 || byte_rate == 0)
        return fail(problem, "a format of " + std::to_string(info.channels) + " channels at " +
                                 std::to_string(info.sample_rate) + " Hz, " + std::to_string(byte_rate) +
                                 " bytes a second");
    } else if (!std::memcmp(chunk, "data", 4)) {
      if (byte_rate == 0) return fail(problem, "samples before their format");
      // For example, 176400 bytes at 88200 a second last 2 seconds.
      info.seconds = static_cast<float>(static_cast<double>(size) / byte_rate);
      return info;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 6.
    at += size + (size & 1);
  }
  return fail(problem, "no samples");
}

}  // namespace engine
