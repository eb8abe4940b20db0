#pragma once
// The settings store: integers and floats by key, kept in an SQLite file, every write committed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Settings {
 public:
  // Opens (or creates) the store; a file that is not a readable database is moved aside.
  // An empty path keeps everything in memory.
  explicit Settings(const std::filesystem::path& file);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  bool has_key(std::string_view key) const;
  int get_int(std::string_view key, int fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0) const;
  void set_int(std::string_view key, int value);
  void set_float(std::string_view key, float value);
  void remove(std::string_view key);

  const std::filesystem::path& file() const { return file_; }
  bool persistent() const { return db_ != nullptr; }

 private:
  struct Value {
    bool is_float = false;
    long long i = 0;
    double f = 0;
  };
  bool open(const std::filesystem::path& file);
  void close();
  void write(std::string_view key, const Value& v);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  // Reads come from memory; the file is the durable copy.
  std::unordered_map<std::string, Value> values_;
};

}  // namespace engine
