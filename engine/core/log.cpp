#include "engine/core/log.h"

#include <cstdio>

namespace engine::log {
namespace {

constexpr std::size_t kRingSize = 4096;

struct State {
  std::deque<Line> ring;
  bool tracing = false;
  bool echo = true;
  const double* clock = nullptr;
};

State& state() {
  static State s;
  return s;
}

void write(Level level, std::string_view text) {
  State& s = state();
  if (s.echo) {
    const char* prefix = level == Level::Warning ? "warning: " : level == Level::Error ? "error: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  s.ring.push_back({level, std::string(text)});
  if (s.ring.size() > kRingSize) s.ring.pop_front();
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
  std::snprintf(stamp, sizeof stamp, "%.3f trace ", s.clock ? *s.clock : 0.0);
  write(Level::Trace, std::string(stamp) + std::string(text));
}

void set_echo(bool on) { state().echo = on; }

std::vector<Line> recent() { return {state().ring.begin(), state().ring.end()}; }

bool contains(std::string_view fragment) { return count(fragment) > 0; }

std::size_t count(std::string_view fragment) {
  std::size_t n = 0;
  for (const Line& l : state().ring)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

void clear() { state().ring.clear(); }

void set_clock(const double* seconds) { state().clock = seconds; }

}  // namespace engine::log
