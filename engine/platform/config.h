#pragma once
// Text settings the game reads and never writes: addresses, advert ids, scene values.
// Read from "key = value" files (# starts a comment) and from flags; a later value wins.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Config {
 public:
  // Reads a settings file; false (and an error logged) when it cannot be read or has a bad line.
  // The lines before a bad one still count.
  bool load_file(const std::filesystem::path& file);
  // Parses settings text; `origin` names it in error lines.
  bool load_text(std::string_view text, std::string_view origin);
  // "key=value", as a flag gives it.
  bool set_pair(std::string_view pair);
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  std::string text(std::string_view key, std::string_view fallback = {}) const;
  // A value that is no number falls back (and says so in the log).
  double number(std::string_view key, double fallback = 0) const;
  int integer(std::string_view key, int fallback = 0) const;
  // true/false, yes/no, on/off, 1/0.
  bool flag(std::string_view key, bool fallback = false) const;

  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace engine
