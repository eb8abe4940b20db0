#pragma once
// The program's flags.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct Options {
  bool help = false;
  bool version = false;
  std::filesystem::path data_dir;
  std::string lang;
  std::optional<std::uint64_t> seed;
  bool fullscreen = false;
  // 0: the window picks the game's portrait shape to fit the desktop (headless: 600x960).
  int window_w = 0, window_h = 0;
  bool headless = false;
  std::string renderer = "auto";  // auto, gpu or software
  bool fixed_step = false;
  std::optional<double> quit_after;
  std::filesystem::path script;
  std::string scene;
  bool trace = false;
  // Random play for soaks (app/monkey.h).
  bool monkey = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the flags were understood
};

ParseResult parse_command_line(const std::vector<std::string>& args);
const char* usage();
// $XDG_DATA_HOME/mindquarry, or ~/.local/share/mindquarry.
std::filesystem::path default_data_dir();
