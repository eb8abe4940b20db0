#pragma once
// Reading and writing PNG files as SDL surfaces, with libpng.
#include <filesystem>
#include <string>

struct SDL_Surface;

namespace engine {

// The picture as ARGB8888 with straight alpha (the caller frees it), or null with the
// reason in `error`. Safe on any thread: it touches no SDL state but the new surface.
// With `shrink` above 1 it may come `shrink` times smaller (each side divided, rounded
// down, at least 1 pixel), each pixel the average of a block: only interlaced files come whole.
SDL_Surface* read_png(const std::filesystem::path& file, std::string& error, int shrink = 1);
// Writes the surface (any format) as an 8-bit RGB PNG, its alpha dropped (screenshots);
// false with the reason in `error`.
bool write_png(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

}  // namespace engine
