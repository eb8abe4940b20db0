#pragma once
// Loading the game's files from the assets folder; failures log an error and give an empty stand-in.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/render/texture.h"

namespace engine::assets {

void set_root(std::filesystem::path root);
const std::filesystem::path& root();
// Finds the assets folder from the program's own file: the install prefix's share/mindquarry,
// an assets folder beside it, or else the source tree's.
std::filesystem::path locate(const std::filesystem::path& program);

// Textures are loaded once and shared; a missing file gives an empty texture.
TexturePtr texture(std::string_view relative);
// The whole picture as one sprite.
SpritePtr sprite(std::string_view relative, float pixels_per_unit = 100, Vec2 pivot = {0.5f, 0.5f});
// A missing or unreadable clip gives a silent clip of length 0.
ClipPtr clip(std::string_view relative);
// The font file the text renderer uses.
std::filesystem::path font(bool bold);
// The font for texts the main one cannot draw whole.
std::filesystem::path fallback_font(bool bold);

// Every sprite of a resource folder under assets/Resources, in file-name order.
std::vector<SpritePtr> load_all_sprites(std::string_view folder, float pixels_per_unit = 100);

void clear_cache();
// Forgets cached pictures and clips that nothing else holds any more; returns how many went.
std::size_t release_unused();

}  // namespace engine::assets
