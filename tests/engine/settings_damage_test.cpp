// Damaged, busy, read-only and full settings files: what the log says, what is read, what is
// kept, and that nothing stored is lost. Each case runs in its own process, so a lock, a
// player's rights or a small mounted disk end with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "tests/engine/child_process.h"

using namespace engine;
namespace fs = std::filesystem;
using test_process::Child;
using test_process::say;

namespace {

// Leaves a sound store with two rows, score 1234 and time 77. The Settings object is destroyed on
// return, so the file is closed before a case cuts it, overwrites it or changes its rights. The
// damaged_index case counts on there being two values.
void good_store(const fs::path& file) {
  Settings s(file);
  s.set_int("score", 1234);
  s.set_int("time", 77);
}

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The bytes follow from the index alone (7, 138, 18, ...), so the same length gives the same junk
// in each run and a moved-aside copy can be compared byte for byte.
std::string garbage(std::size_t n) {
  std::string g;
  for (std::size_t i = 0; i < n; ++i) g += static_cast<char>((i * 131 + 7) % 251);
  return g;
}

void exec(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Lists the damaged stores the session moved aside, one entry for each store: the -wal and -shm
// files that may travel with one are left out, or a single store would count up to three times. A
// folder that cannot be read gives an empty list. Directory order is unspecified, hence the sort.
std::vector<fs::path> broken_copies(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    std::string n = e.path().filename().string();
    if (n.rfind("settings.db.broken-", 0) == 0 && !n.ends_with("-wal") && !n.ends_with("-shm")) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A small disk of our own: a tmpfs mounted over `dir` in a mount namespace of this process.
std::string mount_small_disk(const fs::path& dir) {
  // Returns "" once the disk is mounted, otherwise the step that failed and its errno text, which
  // run_case reports as a reason to skip. Without root, a new user namespace supplies the right to
  // mount; root needs a mount namespace alone.
  if (::geteuid() != 0) {
    // Both ids are read before unshare: in a new user namespace with no map yet, the calls would
    // return the overflow id instead. With uid 1000 the map line becomes "0 1000 1", one id, root
    // inside and 1000 outside.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // An unprivileged process may write gid_map only after setgroups has been denied, so this line
    // has to come before it.
    write_file("/proc/self/setgroups", "deny");
    write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("unshare: ") + std::strerror(errno);
  }
  // Makes the mounts private first; with shared propagation the tmpfs could also appear in the
  // namespace this process came from.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("private mounts: ") + std::strerror(errno);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0)
    return std::string("mount tmpfs: ") + std::strerror(errno);
  return "";
}

// Fills the disk that holds `dir`; the filler goes when the returned file is removed.
fs::path fill_disk(const fs::path& dir) {
  fs::path filler = dir / "filler";
  int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string block(4096, 'x');
  // A block that fits in part returns a smaller positive count and the loop goes on; it ends when
  // a write stores nothing or fails. Whole blocks come first for speed, single bytes then use up
  // the rest.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // The last few bytes too, so not even one more page fits.
  while (::write(fd, "x", 1) > 0) {
  }
  ::close(fd);
  return filler;
}

// Built inside the case's child process, so what prepare() puts here is still there for restore()
// and kept().
struct Env {
  fs::path dir, file;
  std::unique_ptr<Child> helper;  // a process that holds the file while the session runs
};

// One row of the damage table. prepare() runs before the session, restore() and kept() after it,
// all in the same child process, so they can share state. The designated initializers must follow
// the order of the fields here; those left out take the defaults.
struct Case {
  const char* name;
  std::function<void(Env&)> prepare;
  const char* log;           // a line the session must log ("" = no warning or error)
  std::optional<int> read;   // the score the session reads
  // Empty means that the restart finds no score, or that there is no restart because the path does
  // not lead to a regular file.
  std::optional<int> after;  // the score a normal restart reads afterwards
  int aside = 0;             // damaged copies moved aside
  std::function<std::string(Env&)> kept = [](Env&) { return std::string(); };  // "" = kept
  bool player = false;                                                         // the session runs without root's rights
  bool small_disk = false;  // the folder is a small disk that the case fills
  std::function<void(Env&)> restore = [](Env&) {};
};

// "absent" means the store was asked and has no score; first() gives "(none)" when the child never
// reported the value at all.
std::string show(std::optional<int> v) { return v ? std::to_string(*v) : "absent"; }

// Runs one case in a child; returns its report as key -> values.
std::multimap<std::string, std::string> run_case(const Case& c, const fs::path& dir) {
  // Order inside the child: prepare, session, release of the helper, restore, inspection of what
  // was kept, and last a restart. The child sends key=value lines, since its variables are out of
  // the parent's reach.
  Child a([&](int out) {
    log::set_echo(false);
    Env env{dir, dir / "settings.db", nullptr};
    if (c.small_disk) {
      std::string why = mount_small_disk(dir);
      if (!why.empty()) {
        say(out, "skip=" + why);
        return 0;
      }
    }
    c.prepare(env);
    auto session = [&](int to) {
      // Drops what prepare() logged, for example while making a good store, so that only the
      // session's own lines are judged.
      log::clear();
      {
        // The store is closed at the end of this block, before the log is read, so lines logged
        // while closing are reported too.
        Settings s(env.file);
        // has_key() is asked first, because get_int() alone would return a number for a missing
        // score as well.
        say(to, "read=" + show(s.has_key("score") ? std::optional<int>(s.get_int("score")) : std::nullopt));
        // The new score differs from the prepared 1234, so the restart shows whether this write
        // reached the file: 1300 if it did, 1234 if the file could only be read.
        s.set_int("score", 1300);
        if (c.small_disk) {
          // On the full disk the score has just failed to reach the file and must count as
          // unsaved. Removing the filler makes room, and the next change, time 80, has to carry
          // the waiting score along, which brings the count back to 0.
          say(to, "unsaved=" + std::to_string(s.unsaved()));
          fs::remove(env.dir / "filler");
          s.set_int("time", 80);
          say(to, "unsaved_after_space=" + std::to_string(s.unsaved()));
        }
      }
      // Info lines pass only if they mention settings. They can satisfy the line a case expects,
      // but do not break a case that expects silence.
      for (const log::Line& l : log::recent())
        if (l.level == log::Level::Warning || l.level == log::Level::Error ||
            l.text.find("settings") != std::string::npos)
          say(to, std::string(l.level == log::Level::Error     ? "error="
                              : l.level == log::Level::Warning ? "warning="
                                                               : "info=") +
                      l.text);
    };
    if (c.player) {
      // Rights are given up in a second process, so the outer one keeps its own for restore() and
      // the checks. If the change of user fails, nothing is reported, "read" comes out as "(none)"
      // and the case fails.
      Child b([&](int to) {
        if (!test_process::become_player()) return 3;
        session(to);
        return 0;
      });
      say(out, b.rest());
      b.wait();
    } else {
      session(out);
    }
    env.helper.reset();
    c.restore(env);
    log::clear();
    // Copies are counted and compared before the restart below, so anything that second opening
    // might do is not credited to the session.
    say(out, "aside=" + std::to_string(broken_copies(dir).size()));
    std::string kept = c.kept(env);
    say(out, "kept=" + (kept.empty() ? std::string("ok") : kept));
    // is_regular_file() follows links: a link to a good store is reopened, while a folder or a
    // dangling link is not and yields no "after" line.
    if (c.small_disk || fs::is_regular_file(env.file)) {
      Settings again(env.file);
      say(out, "after=" + show(again.has_key("score") ? std::optional<int>(again.get_int("score")) : std::nullopt));
      // The default of -1 cannot be mistaken for a stored time, which is 77 from the preparation
      // or 80 from the session.
      if (c.small_disk) say(out, "time_after=" + std::to_string(again.get_int("time", -1)));
    }
    return 0;
  });
  std::string text = a.rest();
  a.wait();
  std::multimap<std::string, std::string> report;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first '=', so a log text may contain more of them: "warning=a=b" gives the key
    // "warning" and the value "a=b". Lines without one are skipped. The map is a multimap because
    // several log lines share a key.
    auto eq = line.find('=');
    if (eq != std::string::npos) report.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return report;
}

std::string first(const std::multimap<std::string, std::string>& r, const std::string& key) {
  auto it = r.find(key);
  return it == r.end() ? "(none)" : it->second;
}

// Gives each test an empty folder named after the process id, and check(), which runs one case in
// a folder of its own below it and compares the child's report with the table row.
class SettingsDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_echo(false);
    log::clear();
    base = fs::temp_directory_path() / ("mq-damage-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    // A player's session (as "nobody" under root) must reach the folders.
    ::chmod(base.c_str(), 0755);
  }
  void TearDown() override {
    std::error_code ec;
    // A case can leave a folder without write permission if it ends before its restore(). Its
    // entries could then not be deleted, so the owner's rights are added back first.
    for (auto& e : fs::recursive_directory_iterator(base, ec))
      if (e.is_directory(ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(base, ec);
  }

  void check(const Case& c) {
    SCOPED_TRACE(c.name);
    fs::path dir = base / c.name;
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0755);
    auto r = run_case(c, dir);
    // GTEST_SKIP returns from check() alone. A system that forbids namespaces or mounts thus shows
    // the full-disk case as skipped, not failed.
    if (r.count("skip")) GTEST_SKIP() << c.name << ": " << first(r, "skip");
    std::string logged;
    bool found = false;
    for (auto& [k, v] : r) {
      if (k != "error" && k != "warning" && k != "info") continue;
      logged += "  " + k + ": " + v + "\n";
      // The test for an empty text matters: find("") matches any line.
      if (*c.log && v.find(c.log) != std::string::npos) found = true;
    }
    if (*c.log)
      EXPECT_TRUE(found) << "expected a log line with \"" << c.log << "\"; logged:\n" << logged;
    else
      EXPECT_TRUE(r.count("error") == 0 && r.count("warning") == 0) << "logged:\n" << logged;
    EXPECT_EQ(first(r, "read"), show(c.read));
    EXPECT_EQ(first(r, "aside"), std::to_string(c.aside));
    EXPECT_EQ(first(r, "kept"), "ok");
    // A case with no expected score is still compared if the restart took place, and must then
    // read "absent". An expected score with no report fails against "(none)".
    if (c.after || r.count("after")) {
      EXPECT_EQ(first(r, "after"), show(c.after));
    }
    if (c.small_disk) {
      EXPECT_NE(first(r, "unsaved"), "0") << "the write on a full disk cannot have reached the file";
      EXPECT_EQ(first(r, "unsaved_after_space"), "0");
      EXPECT_EQ(first(r, "time_after"), "80");
    }
  }
  fs::path base;
};

// The file a damaged store was moved to still holds what the player had.
std::function<std::string(Env&)> aside_holds(std::string bytes) {
  // Holds its own copy of the bytes, as it runs long after aside_holds() has returned. Having no
  // copy and having several are both failures.
  return [bytes](Env& e) {
    auto copies = broken_copies(e.dir);
    if (copies.size() != 1) return std::string("no single moved-aside copy");
    return read_file(copies[0]) == bytes ? std::string() : "the moved-aside copy differs from the damaged file";
  };
}

}  // namespace

TEST_F(SettingsDamageTest, EachDamagedFileIsHandledWithoutLosingWhatCanBeRead) {
  const std::string junk = garbage(5000);
  // Filled by prepare() and read by kept(), both in the child; the parent's string stays empty.
  // That is why the truncated case calls aside_holds() inside a lambda: called while the table is
  // built, it would capture the empty string.
  static std::string truncated;
  const std::vector<Case> cases = {
      {.name = "garbage",
       .prepare = [&](Env& e) { write_file(e.file, junk); },
       .log = "is damaged (file is not a database); moved to",
       .read = std::nullopt,
       .after = 1300,
       .aside = 1,
       .kept = aside_holds(junk)},
      {.name = "zero_length",
       .prepare = [](Env& e) { write_file(e.file, ""); },
       .log = "",
       .read = std::nullopt,
       .after = 1300},
      {.name = "directory",
       .prepare = [](Env& e) { fs::create_directories(e.file / "inside"); },
       .log = "is not a file; it is left as it is",
       .read = std::nullopt,
       .after = std::nullopt,
       .kept = [](Env& e) { return fs::is_directory(e.file / "inside") ? "" : std::string("the folder is gone"); }},
      {.name = "truncated",
       .prepare =
           [](Env& e) {
             good_store(e.file);
             // With 4096-byte pages this keeps page 1 whole, 1904 bytes of page 2 and nothing of
             // page 3. The header still identifies a database, so the damage is reported as a
             // malformed image and not as a foreign file.
             fs::resize_file(e.file, 6000);
             truncated = read_file(e.file);
           },
       .log = "is damaged (database disk image is malformed); moved to",
       .read = std::nullopt,
       .after = 1300,
       .aside = 1,
       .kept = [](Env& e) { return aside_holds(truncated)(e); }},
      {.name = "damaged_index",
       .prepare =
           [](Env& e) {
             good_store(e.file);
             // Page 3 holds the key index; the rows on page 2 stay readable.
             std::fstream f(e.file, std::ios::binary | std::ios::in | std::ios::out);
             // Pages count from 1, so page 3 starts at byte 8192. Just its first 8 bytes are
             // overwritten.
             f.seekp(2 * 4096);
             f.write("\x0d\xff\xff\xff\xff\xff\xff\xff", 8);
           },
       .log = "keeping the 2 value(s) still readable",
       .read = 1234,
       .after = 1300,
       .aside = 1},
      {.name = "another_schema",
       .prepare =
           [](Env& e) {
             // A valid database whose settings table has other columns. It is not damage, so no
             // copy is moved aside, and the session's 1300 must not end up in it.
             exec(e.file,
                  "CREATE TABLE settings (name TEXT, value TEXT); "
                  "INSERT INTO settings VALUES ('score', '1234');");
           },
       .log = "holds a table this game does not know (no such column: key)",
       .read = std::nullopt,
       .after = std::nullopt,
       .kept =
           [](Env& e) {
             sqlite3* db = nullptr;
             sqlite3_open(e.file.c_str(), &db);
             // The query fails to compile if the table or either of its columns is gone, which
             // shows up as a result other than SQLITE_OK.
             int rc =
                 sqlite3_exec(db, "SELECT name, value FROM settings WHERE value = '1234'", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return rc == SQLITE_OK ? std::string() : std::string("the other table was changed");
           }},
      {.name = "garbage_wal",
       .prepare =
           [&](Env& e) {
             good_store(e.file);
             // Takes the name SQLite gives its write-ahead log. The junk has no valid log header,
             // so the values in the main file must count, without a warning.
             write_file(e.dir / "settings.db-wal", junk);
           },
       .log = "",
       .read = 1234,
       .after = 1300},
      {.name = "garbage_shm",
       .prepare =
           [&](Env& e) {
             good_store(e.file);
             // The -shm file is an index over the write-ahead log that SQLite can rebuild, so junk
             // in it must cost no value and log no warning.
             write_file(e.dir / "settings.db-shm", garbage(40000));
           },
       .log = "",
       .read = 1234,
       .after = 1300},
      {.name = "dangling_symlink",
       .prepare = [](Env& e) { fs::create_symlink(e.dir / "unplugged" / "settings.db", e.file); },
       .log = "is a link to the missing",
       .read = std::nullopt,
       .after = std::nullopt,
       .kept =
           [](Env& e) {
             // is_symlink() looks at the link itself. The second test makes sure the missing
             // target folder was not created, which would hide a drive that is just not plugged
             // in.
             return fs::is_symlink(e.file) && !fs::exists(e.dir / "unplugged") ? std::string()
                                                                               : std::string("the link was replaced");
           }},
      {.name = "symlink_to_a_good_store",
       .prepare =
           [](Env& e) {
             fs::create_directories(e.dir / "elsewhere");
             good_store(e.dir / "elsewhere" / "settings.db");
             fs::create_symlink(e.dir / "elsewhere" / "settings.db", e.file);
           },
       .log = "",
       .read = 1234,
       .after = 1300,
       .kept = [](Env& e) { return fs::is_symlink(e.file) ? std::string() : std::string("the link was replaced"); }},
      {.name = "locked_by_another_program",
       .prepare =
           [](Env& e) {
             good_store(e.file);
             fs::path file = e.file;
             e.helper = std::make_unique<Child>([file](int ready) {
               // In this locking mode the lock outlasts the COMMIT and goes when the connection
               // closes, about two seconds later. The UPDATE writes the score back to itself, so
               // the session still reads 1234 after its wait.
               sqlite3* db = nullptr;
               sqlite3_open(file.c_str(), &db);
               // Exclusive locking keeps readers out too, for the whole time it holds the file.
               int rc = sqlite3_exec(db,
                                     "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                     "UPDATE settings SET int_value = int_value WHERE key = 'score'; COMMIT;",
                                     nullptr, nullptr, nullptr);
               say(ready, rc == SQLITE_OK ? "locked" : sqlite3_errmsg(db));
               ::sleep(2);
               sqlite3_close(db);
               return 0;
             });
             // Waits for the helper's report, so the session does not start before the lock
             // attempt is over.
             e.helper->ready();
           },
       .log = "is busy (database is locked); waiting up to",
       .read = 1234,
       .after = 1300},
      {.name = "read_only_folder",
       .prepare =
           [](Env& e) {
             // The store is made while the folder is still writable. The session then runs as a
             // player, since root is not bound by permission bits, and its 1300 is lost on
             // purpose: the restart reads 1234.
             good_store(e.file);
             ::chmod(e.file.c_str(), 0444);
             ::chmod(e.dir.c_str(), 0555);
           },
       .log = "is read-only: your settings are read, but changes cannot be saved",
       .read = 1234,
       .after = 1234,
       .player = true,
       .restore = [](Env& e) { ::chmod(e.dir.c_str(), 0755); }},
      {.name = "read_only_file",
       .prepare =
           [](Env& e) {
             // Here the folder stays writable and just the file is protected; the outcome must be
             // the same as for a read-only folder. No restore is needed, as the file's mode does
             // not stop it from being deleted.
             good_store(e.file);
             ::chmod(e.file.c_str(), 0444);
           },
       .log = "is read-only: your settings are read, but changes cannot be saved",
       .read = 1234,
       .after = 1234,
       .player = true},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(SettingsDamageTest, AWriteWhileAnotherProgramHoldsTheFileIsStoredAtTheNextChange) {
  fs::path file = base / "settings.db";
  good_store(file);
  // Opened before the other program takes its lock, so it is the write that meets the lock and not
  // the opening.
  Settings s(file);
  Child locker([&](int ready) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // An open write transaction holds the file's one writer slot.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    say(ready, rc == SQLITE_OK ? "locked" : sqlite3_errmsg(db));
    // Holds the file until it is killed.
    ::pause();
    return 0;
  });
  ASSERT_EQ(locker.ready(), "locked");
  s.set_int("score", 1300);
  EXPECT_EQ(s.unsaved(), 1u);
  EXPECT_TRUE(log::contains_fragment("keeping it in memory and trying again at the next change"));
  // The kernel drops a dead process's file locks. Waiting for its end makes sure the lock is gone
  // before the next write.
  locker.kill9();
  locker.wait();
  // This change has to store two values: its own and the score still held in memory.
  s.set_int("time", 80);
  EXPECT_EQ(s.unsaved(), 0u);
  EXPECT_TRUE(log::contains_fragment("nothing was lost"));
  // A second store on the same file reads what was written there, not what the first one holds in
  // memory.
  Settings again(file);
  EXPECT_EQ(again.get_int("score"), 1300);
  EXPECT_EQ(again.get_int("time"), 80);
}

TEST_F(SettingsDamageTest, AFullDiskKeepsTheFileAndStoresTheChangesOnceThereIsRoom) {
  // The old score must be readable with no space left, and no copy may be moved aside: a full disk
  // is not damage.
  check({.name = "full_disk",
         .prepare =
             [](Env& e) {
               good_store(e.file);
               fill_disk(e.dir);
             },
         .log = "stored again in",
         .read = 1234,
         .after = 1300,
         .small_disk = true});
}
