#include "engine/platform/settings.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " is_float INTEGER NOT NULL,"
    " int_value INTEGER NOT NULL DEFAULT 0,"
    " float_value REAL NOT NULL DEFAULT 0)";

std::string sqlite_message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

}  // namespace

Settings::Settings(const std::filesystem::path& file) : file_(file) {
  if (file.empty()) return;
  std::error_code dir_ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), dir_ec);
  if (open(file)) return;
  close();
  values_.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    // Nothing there to move: the folder itself cannot hold the file.
    log::error("settings cannot be stored in " + file.string() + "; keeping them in memory for this run");
    return;
  }
  // Keep the broken file for inspection and start with an empty store.
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::filesystem::path aside = file;
  aside += ".broken-" + std::to_string(stamp);
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    log::error("settings file " + file.string() + " is not a readable database and could not be moved aside (" +
               ec.message() + "); keeping settings in memory for this run");
    return;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = file;
    side += suffix;
    std::filesystem::remove(side, ec);
  }
  log::error("settings file " + file.string() + " is not a readable database; moved to " + aside.string() +
             ", starting with empty settings");
  if (!open(file)) {
    close();
    log::error("settings cannot be stored in " + file.string() + "; keeping them in memory for this run");
  }
}

Settings::~Settings() { close(); }

bool Settings::open(const std::filesystem::path& file) {
  if (sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    log::error("settings: cannot open " + file.string() + ": " + sqlite_message(db_));
    return false;
  }
  sqlite3_busy_timeout(db_, 200);
  // WAL with NORMAL sync: each write is committed at once without waiting on the disk,
  // and a crash or power cut never leaves a torn file.
  char* err = nullptr;
  if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &err) != SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
    log::error("settings: " + file.string() + ": " + (err ? err : "unknown error"));
    sqlite3_free(err);
    return false;
  }
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, is_float, int_value, float_value FROM settings", -1, &q, nullptr) != SQLITE_OK) {
    log::error("settings: " + sqlite_message(db_));
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(q, 0);
    if (!k) continue;
    Value v{sqlite3_column_int(q, 1) != 0, sqlite3_column_int64(q, 2), sqlite3_column_double(q, 3)};
    values_[reinterpret_cast<const char*>(k)] = v;
  }
  sqlite3_finalize(q);
  if (rc != SQLITE_DONE) {
    log::error("settings: reading " + file.string() + ": " + sqlite_message(db_));
    return false;
  }
  if (sqlite3_prepare_v2(db_,
                         "INSERT INTO settings (key, is_float, int_value, float_value) VALUES (?1, ?2, ?3, ?4) "
                         "ON CONFLICT(key) DO UPDATE SET is_float = ?2, int_value = ?3, float_value = ?4",
                         -1, &upsert_, nullptr) != SQLITE_OK) {
    log::error("settings: " + sqlite_message(db_));
    return false;
  }
  return true;
}

void Settings::close() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool Settings::has_key(std::string_view key) const { return values_.count(std::string(key)) != 0; }

int Settings::get_int(std::string_view key, int fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  // A key stored as the other type reads as the fallback, as a typed store would answer.
  return it->second.is_float ? fallback : static_cast<int>(it->second.i);
}

float Settings::get_float(std::string_view key, float fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  return it->second.is_float ? static_cast<float>(it->second.f) : fallback;
}

void Settings::set_int(std::string_view key, int value) { write(key, Value{false, value, 0}); }

void Settings::set_float(std::string_view key, float value) { write(key, Value{true, 0, value}); }

void Settings::write(std::string_view key, const Value& v) {
  values_[std::string(key)] = v;
  if (!upsert_) return;
  // Keys go in as bound parameters, never as SQL text.
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(upsert_, 2, v.is_float ? 1 : 0);
  sqlite3_bind_int64(upsert_, 3, v.i);
  sqlite3_bind_double(upsert_, 4, v.f);
  if (sqlite3_step(upsert_) != SQLITE_DONE)
    log::error("settings: could not store " + std::string(key) + ": " + sqlite_message(db_));
  sqlite3_reset(upsert_);
}

void Settings::remove(std::string_view key) {
  values_.erase(std::string(key));
  if (!db_) return;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &q, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(q, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(q) != SQLITE_DONE) log::error("settings: could not remove " + std::string(key));
  }
  sqlite3_finalize(q);
}

}  // namespace engine
