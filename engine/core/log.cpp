/*
 * Sends each line through one write function, which echoes it to stderr and appends it to a
 * bounded ring. Trace lines are dropped unless tracing is on, and carry a clock stamp whose length
 * is stored beside the text, so lookups can compare the message without it. Settings and ring live
 * in one shared state object.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine::log {
namespace {

struct State {
  std::deque<Line> ring;
  std::size_t kept = 4096;
  bool tracing = false;
  bool echo = true;
  const double* clock = nullptr;
};

// Built on first use, so logging works even from static initialisers elsewhere.
State& state() {
  static State s;
  return s;
}

void write(Level level, std::string_view text, std::size_t stamp = 0) {
  State& s = state();
  if (s.echo) {
    const char* prefix = level == Level::Warning ? "warning: " : level == Level::Error ? "error: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  // A ring size of 0 stores nothing, but the line has already been echoed.
  if (s.kept == 0) return;
  s.ring.push_back({level, std::string(text), stamp});
  if (s.ring.size() > s.kept) s.ring.pop_front();
}

}  // namespace

void info(std::string_view text) { write(Level::Info, text); }
void warning(std::string_view text) { write(Level::Warning, text); }
void error(std::string_view text) { write(Level::Error, text); }

void set_tracing(bool on) { state().tracing = on; }
bool tracing() { return state().tracing; }

void trace(std::string_view text) {
  State& s = state();
  if (!s.tracing) return;
  char stamp[32];
  const int n = std::snprintf(stamp, sizeof stamp, "%.3f trace ", s.clock ? *s.clock : 0.0);
  // snprintf returns the length it wanted, so the stamp is capped at 31 characters; a failure
  // gives 0. A clock at 1.25 writes "1.250 trace ", a stamp of 12.
  const std::size_t len = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof stamp - 1) : 0;
  write(Level::Trace, std::string(stamp, len) + std::string(text), len);
}

// Switches stderr output for every level at once; the ring fills either way.
void set_echo(bool on) { state().echo = on; }

void keep_lines(std::size_t n) {
  State& s = state();
  s.kept = n;
  while (s.ring.size() > n) s.ring.pop_front();
  if (n == 0) std::deque<Line>().swap(s.ring);  // its blocks too
}

std::vector<Line> recent() { return {state().ring.begin(), state().ring.end()}; }

template <class Match>
std::size_t count_where(Match match) {
  std::size_t n = 0;
  for (const Line& l : state().ring)
    if (match(l.message())) ++n;
  return n;
}

std::size_t count(std::string_view line) {
  return count_where([line](std::string_view m) { return m == line; });
}
std::size_t count_prefix(std::string_view prefix) {
  return count_where([prefix](std::string_view m) { return m.starts_with(prefix); });
}
std::size_t count_fragment(std::string_view fragment) {
  return count_where([fragment](std::string_view m) { return m.find(fragment) != std::string_view::npos; });
}
bool contains(std::string_view line) { return count(line) > 0; }
bool contains_prefix(std::string_view prefix) { return count_prefix(prefix) > 0; }
bool contains_fragment(std::string_view fragment) { return count_fragment(fragment) > 0; }

void clear() { state().ring.clear(); }

// Keeps the pointer and reads it at each trace, so the clock must outlive that use; null stamps
// 0.000.
void set_clock(const double* seconds) { state().clock = seconds; }

}  // namespace engine::log
