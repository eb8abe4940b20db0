#pragma once
// A PNG file's size, read from its header without decoding it.
#include <filesystem>

namespace engine {

// False for a file that is not a PNG, or one bigger than 32768 pixels a side.
bool png_header_size(const std::filesystem::path& file, int& width, int& height);

}  // namespace engine
