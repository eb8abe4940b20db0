#pragma once
// The program's flags.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
  // No web requests at all: each fails at once as "offline".
  bool offline = false;
  std::string ads;  // builtin, fail or off; empty: the settings decide
  std::vector<std::filesystem::path> config_files;
  std::vector<std::string> settings;  // key=value
  // Random play for soaks (app/monkey.h).
  bool monkey = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the flags were understood
};

ParseResult parse_command_line(const std::vector<std::string>& args);
const char* usage();
// A flag value or script line as a message may show it: cut to `limit` characters, and
// anything but printable ASCII written as \xNN, so garbage cannot flood or upset a terminal.
std::string shown(std::string_view text, std::size_t limit = 80);
// $XDG_DATA_HOME/mindquarry, or ~/.local/share/mindquarry.
std::filesystem::path default_data_dir();
