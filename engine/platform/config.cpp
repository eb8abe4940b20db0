/*
 * Turns "key = value" text into entries of one string map and converts them only when they are
 * read. A file is read whole and cut into lines, and each line goes through the same pair parser
 * that serves flags. The getters leave the map alone: a missing key gives the fallback silently, a
 * value that does not convert gives it with a logged error.
 */
#include "engine/platform/config.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool valid_key(std::string_view k) {
  if (k.empty()) return false;
  for (char c : k)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}
}  // namespace

bool Config::load_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    log::error("settings file " + file.string() + " cannot be read");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return load_text(text.str(), file.string());
}

bool Config::load_text(std::string_view text, std::string_view origin) {
  int number = 0;
  while (!text.empty()) {
    ++number;
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline needs its own case: npos + 1 wraps to 0, so substr would
    // return the same text again and the loop would not end.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // A value may hold '#' (an address fragment); only a line that starts with it is a comment.
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    if (!set_pair(line)) {
      log::error(std::string(origin) + ":" + std::to_string(number) + ": expected key = value, not \"" +
                 std::string(line) + "\"");
      return false;
    }
  }
  return true;
}

bool Config::set_pair(std::string_view pair) {
  // The first '=' splits the pair, so a value may hold more of them: "a = b=c" gives key "a" and
  // value "b=c".
  auto eq = pair.find('=');
  if (eq == std::string_view::npos) return false;
  std::string_view key = trim(pair.substr(0, eq));
  if (!valid_key(key)) return false;
  set(std::string(key), std::string(trim(pair.substr(eq + 1))));
  return true;
}

std::string Config::text(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

double Config::number(std::string_view key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string& v = it->second;
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  // For "12px" strtod stops after 2 of 4 characters, so the fallback is used. Empty text needs its
  // own test, because end then equals the string's end and it would pass as 0.
  if (v.empty() || end != v.c_str() + v.size()) {
    log::error("setting " + std::string(key) + " = \"" + v + "\" is not a number; using " + std::to_string(fallback));
    return fallback;
  }
  return d;
}

// The cast drops the fraction: 2.9 gives 2.
int Config::integer(std::string_view key, int fallback) const { return static_cast<int>(number(key, fallback)); }

bool Config::flag(std::string_view key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string& v = it->second;
  if (v == "true" || v == "yes" || v == "on" || v == "1") return true;
  if (v == "false" || v == "no" || v == "off" || v == "0") return false;
  log::error("setting " + std::string(key) + " = \"" + v + "\" is not true or false");
  return fallback;
}

}  // namespace engine
