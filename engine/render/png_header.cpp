/*
 * Reads just the first 24 bytes, enough for the PNG signature and the size fields of IHDR.
 */
#include "engine/render/png_header.h"

#include <cstring>
#include <fstream>

namespace engine {

bool png_header_size(const std::filesystem::path& file, int& width, int& height) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[24];
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  auto be = [&](int at) { return int(b[at]) << 24 | int(b[at + 1]) << 16 | int(b[at + 2]) << 8 | int(b[at + 3]); };
  width = be(16);
  height = be(20);
  // A size with its top bit set comes out negative and fails here, after both outputs were
  // written.
  return width > 0 && height > 0 && width <= 32768 && height <= 32768;
}

}  // namespace engine
