#pragma once
// Scripted input for unattended runs: timed taps, clicks, back presses and screenshots.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Game;
}

struct ScriptStep {
  enum class Kind { Tap, Click, Back, Screenshot } kind;
  double at = 0;
  engine::Vec2 point;  // world units for taps, window pixels for clicks
  std::filesystem::path file;
};

struct ScriptParse {
  std::vector<ScriptStep> steps;
  std::string error;
};

ScriptParse parse_script(const std::string& text);
// Reads and parses a script file. A directory, a file larger than kMaxScriptBytes (or an
// endless one such as /dev/zero) and an unreadable file are errors.
ScriptParse load_script(const std::filesystem::path& file);
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;

// Feeds the steps to the game as their times come; a tap or click releases on the next frame.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}
  void attach(engine::Game& game);

 private:
  void tick(engine::Game& game);
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
  bool release_pending_ = false;
  engine::Vec2 release_at_;
};
