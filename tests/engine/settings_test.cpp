#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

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
    EXPECT_EQ(s.get_int("score", -1), -1);
    s.set_int("score", 12);
    s.set_int("score", 15);
    s.set_float("pairs", 2.5f);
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
  std::filesystem::path blocked = dir / "blocked";
  { std::ofstream f(blocked); }
  Settings s(blocked / "settings.db");
  s.set_int("score", 4);
  EXPECT_EQ(s.get_int("score"), 4);
  EXPECT_FALSE(s.persistent());
  EXPECT_TRUE(log::contains_fragment("; keeping them in memory for this run"));
  EXPECT_FALSE(log::contains_fragment("; moved to "));
}
