/*
 * Keeps typed values in a memory map and mirrors them to one SQLite table. At construction load()
 * reads the rows and checks the database, and its result code decides between normal use, reading
 * only, writing later or replacing a damaged file. Getters answer from the map without touching
 * the disk. A set or remove changes values_ first, then notes the key in unsaved_ and flushes; a
 * failed flush leaves the keys there for the next change or the destructor. write_back_ says
 * whether changes are meant for the file at all, writable_ whether the current handle takes them.
 */
#include "engine/platform/settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdio>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/damaged_copies.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// IF NOT EXISTS leaves a table already there as it is; one with other columns shows up later, when
// load() prepares its SELECT.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " is_float INTEGER NOT NULL,"
    " int_value INTEGER NOT NULL DEFAULT 0,"
    " float_value REAL NOT NULL DEFAULT 0)";

// Another program holding the file is waited for this long at start.
constexpr auto kBusyWait = std::chrono::seconds(10);
// During play a write waits at most this long, then stays in memory until the next change.
constexpr int kWriteWaitMs = 100;

// Ends the messages of cases where write_back_ stays false, so changed() never queues a key.
const char* kMemoryOnly = "it is left as it is, and this run's changes are kept in memory only";

// Extended codes carry the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
int primary(int rc) { return rc & 0xff; }
bool is_damage(int rc) { return primary(rc) == SQLITE_NOTADB || primary(rc) == SQLITE_CORRUPT; }
bool is_busy(int rc) { return primary(rc) == SQLITE_BUSY || primary(rc) == SQLITE_LOCKED; }

// The handle is null when SQLite could not even allocate it while opening.
std::string sqlite_message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// AT_EACCESS asks with the effective user, as a real open would; plain access() uses the real one.
bool can_write(const fs::path& p) { return ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0; }

// += appends to the last name without a separator: "a.db" with "-wal" gives "a.db-wal".
fs::path with_suffix(const fs::path& p, const std::string& suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// SQLite reads '?' and '#' in a file: name as the start of options.
std::string file_uri(const fs::path& p, const char* options) {
  std::string uri = "file:";
  // unsigned char matters: as a negative char, a UTF-8 byte would pass the < 0x20 test. "a?b"
  // becomes "file:a%3Fb?" plus the options.
  for (unsigned char c : p.string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      uri += buf;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?" + options;
}

}  // namespace

int saturating_add(int a, int b) {
  int out = 0;
  if (!__builtin_add_overflow(a, b, &out)) return out;
  // A sum overflows only when both numbers have the same sign, so b alone tells the side: INT_MAX
  // + 1 gives INT_MAX.
  return b > 0 ? INT_MAX : INT_MIN;
}

Settings::Settings(const fs::path& file) : file_(file) {
  if (!file.empty()) open_file();
}

Settings::~Settings() {
  // Last chance for changes that an earlier flush could not store; it must run before close().
  if (!flush() && !unsaved_.empty())
    log::error("settings: " + std::to_string(unsaved_.size()) + " change(s) could not be stored in " + file_.string() +
               " before the end");
  close();
}

// Sorts out paths that SQLite should not be let loose on, then loads. Each early return leaves
// write_back_ false, which makes the run memory-only.
void Settings::open_file() {
  const fs::path& file = file_;
  std::error_code ec;
  fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    log::error("settings cannot be stored in " + file.string() + " (no folder " + folder.string() +
               "); keeping them in memory for this run");
    return;
  }
  fs::file_status st = fs::symlink_status(file, ec);
  // exists() follows links, so a dangling one would otherwise count as a new file to create.
  if (fs::is_symlink(st) && !fs::exists(file, ec)) {
    log::error("settings file " + file.string() + " is a link to the missing " + fs::read_symlink(file, ec).string() +
               "; " + kMemoryOnly);
    return;
  }
  bool exists = fs::exists(file, ec);
  if (exists && !fs::is_regular_file(file, ec)) {
    log::error("settings file " + file.string() + " is not a file; " + kMemoryOnly);
    return;
  }
  // Through a link, SQLite keeps its log beside the file linked to.
  fs::path real = fs::weakly_canonical(file, ec);
  if (ec) real = file;
  // The folder must be writable too, because WAL mode creates its log and shared-memory files
  // beside the database.
  if (!can_write(real.has_parent_path() ? real.parent_path() : folder) || (exists && !can_write(real))) {
    if (exists)
      open_read_only();
    else
      log::error("settings folder " + folder.string() + " is read-only: changes cannot be saved");
    return;
  }

  std::string message;
  int rc = load_waiting(Access::ReadWrite, message);
  if (rc == SQLITE_OK) {
    writable_ = write_back_ = true;
  } else if (is_busy(rc)) {
    // load() may have stopped halfway; this drops the rows it read along with the handle.
    forget();
    log::error("settings file " + file.string() + " stayed busy (" + message + "); " + kMemoryOnly);
  } else if (is_damage(rc)) {
    move_aside(message);
  } else if (primary(rc) == SQLITE_ERROR) {
    // A readable database, but not laid out as this game keeps it.
    forget();
    log::error("settings file " + file.string() + " holds a table this game does not know (" + message + "); " +
               kMemoryOnly);
  } else {
    // Full disk, an I/O error: the file is fine, it only takes no writes now.
    open_for_later(message);
  }
}

// Retries only while the result is busy. The deadline is checked between tries, and a try can
// itself wait on SQLite's busy timeout, so the total may run past kBusyWait.
int Settings::load_waiting(Access access, std::string& message) {
  int rc = load(access, message);
  auto give_up = std::chrono::steady_clock::now() + kBusyWait;
  bool waited = false;
  while (is_busy(rc) && std::chrono::steady_clock::now() < give_up) {
    if (!waited)
      log::warning("settings file " + file_.string() + " is busy (" + message + "); waiting up to " +
                   std::to_string(kBusyWait.count()) + " s");
    waited = true;
    // Keeps the loop from spinning when SQLite reports busy without waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rc = load(access, message);
  }
  if (waited && rc == SQLITE_OK) log::info("settings file " + file_.string() + " is free again");
  return rc;
}

void Settings::open_read_only() {
  std::string message;
  std::error_code ec;
  // A WAL database can fail to open even for reading when its shared-memory file cannot be made,
  // hence the immutable try that follows.
  int rc = load_waiting(Access::ReadOnly, message);
  // Without a log beside it, the file alone is the whole store.
  if (rc != SQLITE_OK && !is_busy(rc) && !is_damage(rc) && !fs::exists(with_suffix(file_, "-wal"), ec))
    rc = load(Access::Immutable, message);
  if (rc != SQLITE_OK) {
    forget();
    log::error("settings file " + file_.string() + " is read-only and cannot be read (" + message + "); " +
               kMemoryOnly);
    return;
  }
  log::error("settings file " + file_.string() + " is read-only: your settings are read, but changes cannot be saved");
}

// Ends with values in memory and no handle, but with write_back_ set, so the next change makes
// flush() try to reopen the file.
void Settings::open_for_later(const std::string& why) {
  std::string message;
  std::error_code ec;
  int rc = load(Access::ReadOnly, message);
  if (rc != SQLITE_OK && !is_damage(rc)) {
    auto wal = fs::file_size(with_suffix(file_, "-wal"), ec);
    // Reading past the log is only right when the log holds nothing.
    if (ec || wal == 0) rc = load(Access::Immutable, message);
  }
  bool nothing_stored = !fs::exists(file_, ec) || fs::file_size(file_, ec) == 0;
  // Stored values that could not be read rule out writing back: a counter restarted from its
  // fallback would replace the real one.
  if (rc != SQLITE_OK && !nothing_stored) {
    forget();
    log::error("settings file " + file_.string() + " cannot be opened (" + why + "); " + kMemoryOnly);
    return;
  }
  if (rc != SQLITE_OK) values_.clear();
  close();
  write_back_ = true;
  // The trouble is logged here, so flush() stays quiet about further failures and reports when
  // storing works again.
  failing_ = true;
  log::error("settings file " + file_.string() + " cannot be written now (" + why +
             "); the game goes on in memory and stores its changes when it can");
}

// load() begins with this, so a caller that still needs values_ must move or copy them out first.
void Settings::forget() {
  close();
  values_.clear();
}

// Returns SQLITE_OK, or an error code with its reason in message. After a failure values_ may hold
// part of the rows and db_ may still be open; the caller decides what to keep and closes.
int Settings::load(Access access, std::string& message) {
  forget();
  int rc;
  if (access == Access::Immutable)
    rc = sqlite3_open_v2(file_uri(file_, "immutable=1").c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  else
    rc = sqlite3_open_v2(
        file_.c_str(), &db_,
        access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY, nullptr);
  // Takes the text at once, since a later call on the handle replaces it.
  auto failed = [&](int code) {
    message = sqlite_message(db_);
    return code;
  };
  if (rc != SQLITE_OK) return failed(rc);
  sqlite3_extended_result_codes(db_, 1);
  // A patient wait while loading; it is cut to kWriteWaitMs at the end, before play begins.
  sqlite3_busy_timeout(db_, 1000);
  if (access == Access::ReadWrite) {
    // WAL with FULL sync: a kill never tears the file, and a commit survives a power cut.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
  }
  sqlite3_stmt* q = nullptr;
  rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'", -1, &q,
                          nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  rc = sqlite3_step(q);
  // The column must be read before finalize, which frees the row.
  bool has_table = rc == SQLITE_ROW && sqlite3_column_int(q, 0) > 0;
  sqlite3_finalize(q);
  if (rc != SQLITE_ROW) return failed(rc);
  // A read-only file without the table simply holds nothing yet.
  if (!has_table) return access == Access::ReadWrite ? failed(SQLITE_ERROR) : SQLITE_OK;

  rc = sqlite3_prepare_v2(db_, "SELECT key, is_float, int_value, float_value FROM settings", -1, &q, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  // Rows read before a damaged page are kept: they go into the fresh file.
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(q, 0);
    if (!k) continue;
    values_[reinterpret_cast<const char*>(k)] =
        Value{sqlite3_column_int(q, 1) != 0, sqlite3_column_int64(q, 2), sqlite3_column_double(q, 3)};
  }
  sqlite3_finalize(q);
  // Only SQLITE_DONE means that every row was read; after any other code the rows so far stay for
  // move_aside().
  if (rc != SQLITE_DONE) return failed(rc);

  // Damage outside the rows read still makes the file unsafe to write into.
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &q, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  rc = sqlite3_step(q);
  std::string verdict =
      rc == SQLITE_ROW && sqlite3_column_text(q, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(q, 0)) : "";
  sqlite3_finalize(q);
  if (rc != SQLITE_ROW) return failed(rc);
  if (verdict != "ok") {
    // The first finding is enough for the log, e.g. "Page 3: btreeInitPage() returns error code 11".
    if (verdict.rfind("***", 0) == 0 && verdict.find('\n') != std::string::npos)
      verdict.erase(0, verdict.find('\n') + 1);
    // "*** in database main ***\nPage 3: ..." has lost its first line above and is now cut at the
    // next line break, leaving "Page 3: ...".
    message = verdict.substr(0, verdict.find('\n'));
    // The query itself succeeded, so SQLite has no error to report; the code is set by hand to
    // lead to move_aside().
    return SQLITE_CORRUPT;
  }
  if (access != Access::ReadWrite) return SQLITE_OK;
  rc = prepare_writes(message);
  if (rc != SQLITE_OK) return rc;
  sqlite3_busy_timeout(db_, kWriteWaitMs);
  return SQLITE_OK;
}

// Needs the table to exist already. If the second statement fails, the first stays in upsert_
// until close() finalizes it.
int Settings::prepare_writes(std::string& message) {
  // Keys go in as bound parameters, never as SQL text.
  int rc = sqlite3_prepare_v2(db_,
                              "INSERT INTO settings (key, is_float, int_value, float_value) VALUES (?1, ?2, ?3, ?4) "
                              "ON CONFLICT(key) DO UPDATE SET is_float = ?2, int_value = ?3, float_value = ?4",
                              -1, &upsert_, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &delete_, nullptr);
  if (rc != SQLITE_OK) message = sqlite_message(db_);
  return rc;
}

// The order matters: take the readable rows before forget() clears them, close the file before it
// is moved, then load() a fresh one at the old path.
void Settings::move_aside(const std::string& why) {
  std::unordered_map<std::string, Value> salvaged = std::move(values_);
  forget();
  std::string error;
  fs::path aside = damaged_copies::move_aside(file_, error);
  if (aside.empty()) {
    log::error("settings file " + file_.string() + " is damaged (" + why + ") and could not be moved aside (" + error +
               "); " + kMemoryOnly);
    values_ = std::move(salvaged);
    return;
  }
  log::error("settings file " + file_.string() + " is damaged (" + why + "); moved to " + aside.string() +
             (salvaged.empty() ? ", starting with empty settings"
                               : ", keeping the " + std::to_string(salvaged.size()) + " value(s) still readable"));
  for (const fs::path& old : damaged_copies::prune(file_, kKeptBroken))
    log::info("settings: removed the old damaged copy " + old.string());
  std::string message;
  int rc = load(Access::ReadWrite, message);
  if (rc != SQLITE_OK) {
    close();
    log::error("settings cannot be stored in " + file_.string() + " (" + message +
               "); keeping them in memory for this run");
    values_ = std::move(salvaged);
    return;
  }
  // Must come before flush(), which does nothing while write_back_ is false.
  writable_ = write_back_ = true;
  // The new file is empty, so each salvaged key is marked unsaved to get written.
  for (auto& [key, v] : salvaged) {
    values_[key] = v;
    unsaved_.insert(key);
  }
  flush();
}

// Replaces values_ with the file's rows, so flush() puts its own copy back. It skips
// load_waiting() so that play is not held up for the long start-up wait.
bool Settings::reopen() {
  std::string message;
  if (load(Access::ReadWrite, message) == SQLITE_OK) return true;
  close();
  return false;
}

// True means that nothing waits to be stored. All waiting keys go in one transaction, so either
// all are stored or all stay in unsaved_.
bool Settings::flush() {
  if (unsaved_.empty() || !write_back_) return true;
  if (!writable_ || !db_) {
    // This run's values stay: what the file holds is older than them.
    std::unordered_map<std::string, Value> mine = values_;
    bool ok = reopen();
    values_ = std::move(mine);
    if (!ok) return false;
    writable_ = true;
  }
  // IMMEDIATE takes the write lock now, so a busy file is noticed before any row is written.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto it = unsaved_.begin(); rc == SQLITE_OK && it != unsaved_.end(); ++it) {
    const std::string& key = *it;
    auto v = values_.find(key);
    // An unsaved key missing from values_ was removed, so its row is deleted.
    sqlite3_stmt* q = v == values_.end() ? delete_ : upsert_;
    sqlite3_reset(q);
    sqlite3_bind_text(q, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (v != values_.end()) {
      sqlite3_bind_int(q, 2, v->second.is_float ? 1 : 0);
      sqlite3_bind_int64(q, 3, v->second.i);
      sqlite3_bind_double(q, 4, v->second.f);
    }
    rc = sqlite3_step(q);
    sqlite3_reset(q);
    // A finished write reports SQLITE_DONE; the loop and the COMMIT go on only with SQLITE_OK.
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = sqlite_message(db_);
    // Some errors, such as a full disk, can make SQLite roll back by itself; autocommit is off
    // only while a transaction is still open.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!failing_)
      log::error("settings: could not store " + *unsaved_.begin() + " in " + file_.string() + " (" + message +
                 "); keeping it in memory and trying again at the next change");
    failing_ = true;
    // A full disk may keep the handle from ever writing again; the next try opens afresh.
    if (primary(rc) != SQLITE_BUSY) {
      // A busy file says nothing against the handle, so only other errors drop it.
      close();
      writable_ = false;
    }
    return false;
  }
  if (failing_) log::info("settings: stored again in " + file_.string() + "; nothing was lost");
  failing_ = false;
  unsaved_.clear();
  return true;
}

// sqlite3_close refuses while statements are left, so they are finalized first. The pointers are
// nulled, so calling it again does nothing.
void Settings::close() {
  if (upsert_) sqlite3_finalize(upsert_);
  if (delete_) sqlite3_finalize(delete_);
  upsert_ = delete_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// True for either type, so get_int() can still return its fallback for a key that exists as a
// float.
bool Settings::has_key(std::string_view key) const { return values_.count(std::string(key)) != 0; }

int Settings::get_int(std::string_view key, int fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  // A key stored as the other type reads as the fallback, as a typed store would answer.
  if (it->second.is_float) return fallback;
  // The file holds 64-bit integers: 3000000000 reads as 2147483647.
  return static_cast<int>(std::clamp<long long>(it->second.i, INT_MIN, INT_MAX));
}

float Settings::get_float(std::string_view key, float fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  if (!it->second.is_float) return fallback;
  // The cast is undefined for a double beyond float's range, so it is clamped first: 1e300 reads
  // as FLT_MAX.
  return static_cast<float>(std::clamp<double>(it->second.f, -FLT_MAX, FLT_MAX));
}

void Settings::set_int(std::string_view key, int value) {
  values_[std::string(key)] = Value{false, value, 0};
  changed(key);
}

void Settings::set_float(std::string_view key, float value) {
  values_[std::string(key)] = Value{true, 0, value};
  changed(key);
}

// An absent key is queued as well; its DELETE then matches no row.
void Settings::remove(std::string_view key) {
  values_.erase(std::string(key));
  changed(key);
}

// Call it after values_ has changed, since flush() takes the value from there. A key changed many
// times while writes fail waits only once, with its latest value.
void Settings::changed(std::string_view key) {
  if (!write_back_) return;
  unsaved_.insert(std::string(key));
  flush();
}

}  // namespace engine
