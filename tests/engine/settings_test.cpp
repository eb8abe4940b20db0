/*
 * Checks that stored settings survive restarts, a killed process, files that are not databases, an
 * unusable path and numbers too large for their type. Most tests write through one Settings
 * object, let it close at the end of a block or loop pass, and read the same file through a new
 * one, so the values must come from disk. Messages are checked in the in-memory log, which is
 * cleared before each test. The folder name joins the process id and the test name, so tests
 * running side by side do not share files.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/settings.h"

using namespace engine;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_echo(false);
    log::clear();
    dir = std::filesystem::temp_directory_path() / ("mq-settings-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = dir / "settings.db";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir, file;
};

TEST_F(SettingsTest, IntegersAndFloatsWithPresenceAreKeptAcrossARestart) {
  {
    Settings s(file);
    EXPECT_FALSE(s.has_key("score"));
    // The caller's default comes back for a missing key, so -1 here and has_key() above must
    // agree.
    EXPECT_EQ(s.get_int("score", -1), -1);
    s.set_int("score", 12);
    s.set_int("score", 15);
    s.set_float("pairs", 2.5f);
    // Quotes and SQL inside a key must be treated as plain data; the other values read back below
    // also show that the table is still there.
    s.set_int("it's \"odd\"; DROP TABLE settings;", 3);
  }
  Settings s(file);
  EXPECT_TRUE(s.has_key("score"));
  EXPECT_EQ(s.get_int("score"), 15);
  EXPECT_FLOAT_EQ(s.get_float("pairs"), 2.5f);
  EXPECT_EQ(s.get_int("it's \"odd\"; DROP TABLE settings;"), 3);
  EXPECT_EQ(s.get_int("missing", 0), 0);
}

TEST_F(SettingsTest, AWriteSurvivesAKilledProcess) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Settings s(file);
    s.set_int("score", 99);
    // No clean shutdown: the value must already be committed.
    raise(SIGKILL);
    // Reached only if raise() fails. It leaves without running the test runner's own exit code in
    // the child, and WIFSIGNALED below then turns false.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  Settings s(file);
  EXPECT_EQ(s.get_int("score", -1), 99);
}

TEST_F(SettingsTest, AFileThatIsNotADatabaseIsMovedAsideAndTheStoreStartsEmpty) {
  {
    std::ofstream f(file);
    f << "this is not a database, just a plain text file that got here somehow......";
  }
  Settings s(file);
  EXPECT_FALSE(s.has_key("score"));
  EXPECT_TRUE(log::contains_fragment("; moved to "));
  s.set_int("score", 5);
  bool found_aside = false;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find("settings.db.broken-") == 0) found_aside = true;
  EXPECT_TRUE(found_aside);
  Settings again(file);
  EXPECT_EQ(again.get_int("score"), 5);
}

TEST_F(SettingsTest, AnUnwritableFolderKeepsSettingsInMemoryForTheRun) {
  // An ordinary file stands where the folder should be, so nothing can be created below it. Unlike
  // permission bits, this stops root too.
  std::filesystem::path blocked = dir / "blocked";
  { std::ofstream f(blocked); }
  Settings s(blocked / "settings.db");
  s.set_int("score", 4);
  EXPECT_EQ(s.get_int("score"), 4);
  EXPECT_FALSE(s.persistent());
  EXPECT_TRUE(log::contains_fragment("; keeping them in memory for this run"));
  EXPECT_FALSE(log::contains_fragment("; moved to "));
}

TEST_F(SettingsTest, DamagedFilesMovedAsideInOneSecondNeverReplaceEachOtherAndOnlyTheNewestAreKept) {
  // Two more starts than copies kept, so exactly two old copies have to be removed, as the count
  // at the end checks.
  const int starts = Settings::kKeptBroken + 2;
  for (int i = 0; i < starts; ++i) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the store opens the file.
    std::ofstream(file, std::ios::trunc) << "damaged copy number " << i
                                         << " -- not a database, padded to look like one...";
    Settings s(file);
    EXPECT_FALSE(s.has_key("score"));
  }
  std::vector<std::string> kept;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("settings.db.broken-", 0) != 0) continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    kept.push_back(text.str());
  }
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(Settings::kKeptBroken));
  // Were the limit 3, there would be 5 starts, numbered 0 to 4, and copies 2, 3 and 4 would have
  // to remain. The sort above compares text, which matches number order as long as the numbers
  // have one digit.
  for (int i = 0; i < Settings::kKeptBroken; ++i)
    EXPECT_NE(kept[i].find("number " + std::to_string(starts - Settings::kKeptBroken + i)), std::string::npos)
        << kept[i];
  EXPECT_EQ(log::count_fragment("removed the old damaged copy"), 2u);
}

TEST_F(SettingsTest, StoredValuesBeyondTheirTypesRangeReadAsTheLimit) {
  { Settings s(file); }
  // Goes past Settings, because set_int() and set_float() cannot be given such values. The empty
  // store opened just before has created the table.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO settings VALUES ('big', 0, 9000000000, 0), ('small', 0, -9000000000, 0),"
                         " ('huge', 1, 0, 1e300), ('tiny', 1, 0, -1e300), ('fine', 0, 2147483647, 0)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Settings s(file);
  // Cutting 9000000000 down to 32 bits would give 410065408, a believable but wrong score; the
  // limit is expected instead.
  EXPECT_EQ(s.get_int("big"), INT_MAX);
  EXPECT_EQ(s.get_int("small"), INT_MIN);
  EXPECT_EQ(s.get_float("huge"), FLT_MAX);
  EXPECT_EQ(s.get_float("tiny"), -FLT_MAX);
  EXPECT_EQ(s.get_int("fine"), INT_MAX);
  EXPECT_EQ(saturating_add(INT_MAX - 5, 10), INT_MAX);
  EXPECT_EQ(saturating_add(INT_MIN + 5, -10), INT_MIN);
  EXPECT_EQ(saturating_add(40, 2), 42);
}
