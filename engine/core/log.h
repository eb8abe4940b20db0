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
  // Length of the clock stamp in front of a trace line ("1.250 trace "); 0 for others.
  std::size_t stamp = 0;
  // The line as it was written, without the stamp.
  std::string_view message() const { return std::string_view(text).substr(stamp); }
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

// How many recent lines the ring keeps (4096 unless set). Only tests read it; the game keeps
// none, so a long traced session holds no more memory than a short one.
void keep_lines(std::size_t n);

// The in-memory ring holds the most recent lines. Lookups compare a line's message (a trace
// line without its clock stamp): whole lines by default, so "True" never counts "render  True";
// the _prefix and _fragment forms are for lines that carry paths, numbers or data.
std::vector<Line> recent();
bool contains(std::string_view line);
std::size_t count(std::string_view line);
bool contains_prefix(std::string_view prefix);
std::size_t count_prefix(std::string_view prefix);
bool contains_fragment(std::string_view fragment);
std::size_t count_fragment(std::string_view fragment);
void clear();

// Source of the game-clock time stamp put in front of trace lines.
void set_clock(const double* seconds);

}  // namespace engine::log
