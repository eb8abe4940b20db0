#pragma once
// The game's log: plain lines, warnings and errors, to stderr and to a ring tests read.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error, Trace };

struct Line {
  Level level;
  std::string text;
};

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);

// Trace lines are written only with tracing on; each starts with the game clock.
void set_tracing(bool on);
bool tracing();
void trace(std::string_view text);

// Lines written to stderr are only those at or above this level (tests keep stderr quiet).
void set_echo(bool on);

// The in-memory ring holds the most recent lines.
std::vector<Line> recent();
bool contains(std::string_view fragment);
std::size_t count(std::string_view fragment);
void clear();

// Source of the game-clock time stamp put in front of trace lines.
void set_clock(const double* seconds);

}  // namespace engine::log
