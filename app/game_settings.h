#pragma once
// The game's text settings: the shipped defaults, then the player's settings files, then the
// command line's key=value pairs; and the web layer's settings taken from them.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/game.h"

// Loads the shipped assets/config/game.conf, then each file, then each pair; false when any
// of them could not be read (the error is in the log, the rest still counts).
bool load_game_settings(engine::Config& values, const std::vector<std::filesystem::path>& files,
                        const std::vector<std::string>& pairs);
// Sets the time-outs and certificates of the web layer from the text settings.
void apply_http_settings(engine::GameConfig& config);
