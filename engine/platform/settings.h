#pragma once
// The settings store: integers and floats by key, kept in an SQLite file, every write committed.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Stored counters stay at the int limits instead of wrapping.
int saturating_add(int a, int b);

class Settings {
 public:
  // Opens (or creates) the store. Only a file SQLite finds damaged is moved aside; a busy file
  // is waited for; a read-only one is read; a full disk keeps the file and changes wait in
  // memory until they can be stored. An empty path keeps everything in memory.
  explicit Settings(const std::filesystem::path& file);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  bool has_key(std::string_view key) const;
  // A stored value beyond the type's range reads as the nearest limit.
  int get_int(std::string_view key, int fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0) const;
  void set_int(std::string_view key, int value);
  void set_float(std::string_view key, float value);
  void remove(std::string_view key);

  const std::filesystem::path& file() const { return file_; }
  // Changes reach the file, at once or as soon as it takes writes again.
  bool persistent() const { return write_back_; }
  // Changes made this run that the file does not hold yet.
  std::size_t unsaved() const { return unsaved_.size(); }

  // How many moved-aside damaged files are kept beside the store.
  static constexpr int kKeptBroken = 3;

 private:
  struct Value {
    bool is_float = false;
    long long i = 0;
    double f = 0;
  };
  enum class Access { ReadWrite, ReadOnly, Immutable };
  int load(Access access, std::string& message);
  // Loads, waiting a while for another program that holds the file.
  int load_waiting(Access access, std::string& message);
  void open_read_only();
  // The file takes no writes now: read what it holds, store changes when it can.
  void open_for_later(const std::string& why);
  void forget();
  int prepare_writes(std::string& message);
  void open_file();
  void move_aside(const std::string& why);
  bool reopen();
  bool flush();
  void close();
  void changed(std::string_view key);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  // Reads come from memory; the file is the durable copy.
  std::unordered_map<std::string, Value> values_;
  // The values read match the file, so writing changes back loses nothing.
  bool write_back_ = false;
  bool writable_ = false;
  bool failing_ = false;
  std::set<std::string> unsaved_;
};

}  // namespace engine
