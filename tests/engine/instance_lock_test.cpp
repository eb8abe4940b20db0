/*
 * Checks who gets the lock on a folder when several holders want it, across processes and within
 * one. Tests that need a second process start a child, which reports its lock state through `say`;
 * the parent blocks in `ready` until that arrives, so neither side relies on sleeps. The folder is
 * named after the process id and the test, which keeps parallel runs apart.
 */
#include "engine/platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/engine/child_process.h"

using engine::InstanceLock;
namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("mq-lock-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(InstanceLockTest, ASecondCopyFindsTheFolderTakenUntilTheFirstIsKilled) {
  test_process::Child first([&](int ready) {
    InstanceLock lock(dir);
    // Reported only after the lock attempt, then the child pauses with `lock` still in scope, so
    // it holds the folder until killed.
    test_process::say(ready, lock.state() == InstanceLock::State::Held ? "held" : "not held");
    ::pause();
    return 0;
  });
  ASSERT_EQ(first.ready(), "held");
  {
    InstanceLock second(dir);
    EXPECT_EQ(second.state(), InstanceLock::State::Taken);
    EXPECT_EQ(second.holder(), first.pid());
  }
  // No clean exit: the kernel drops the lock, and the file left behind does not block.
  first.kill9();
  // A kill takes effect asynchronously; waiting for the child's end ensures its lock is gone
  // before `after` tries.
  first.wait();
  EXPECT_TRUE(fs::exists(dir / "instance.lock"));
  InstanceLock after(dir);
  EXPECT_EQ(after.state(), InstanceLock::State::Held);
}

TEST_F(InstanceLockTest, OneProcessHoldingTheLockBlocksItsOwnSecondTryAndOtherFoldersAreFree) {
  InstanceLock a(dir / "one");
  ASSERT_EQ(a.state(), InstanceLock::State::Held);
  // `a` is still alive here. A lock owned by the process as a whole, like a POSIX record lock,
  // would let this second try succeed.
  EXPECT_EQ(InstanceLock(dir / "one").state(), InstanceLock::State::Taken);
  EXPECT_EQ(InstanceLock(dir / "two").state(), InstanceLock::State::Held);
}

TEST_F(InstanceLockTest, AReadOnlyFolderRunsWithoutALockOrWithTheOneAlreadyThere) {
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "kept");
  { InstanceLock earlier(dir / "kept"); }
  ::chmod((dir / "empty").c_str(), 0555);
  ::chmod((dir / "kept").c_str(), 0555);
  ::chmod((dir / "kept" / "instance.lock").c_str(), 0444);
  test_process::Child player([&](int ready) {
    if (!test_process::become_player()) return 3;
    InstanceLock none(dir / "empty");
    InstanceLock kept(dir / "kept");
    // States cross as numbers, so the parent's "2 0 " depends on the enum's order.
    test_process::say(ready, std::to_string(static_cast<int>(none.state())) + " " +
                                 std::to_string(static_cast<int>(kept.state())) + " " + none.problem());
    return 0;
  });
  std::string got = player.ready();
  EXPECT_EQ(player.wait(), 0);
  // Unlocked, then Held through a read handle.
  EXPECT_EQ(got.substr(0, 4), "2 0 ") << got;
  EXPECT_NE(got.find("instance.lock"), std::string::npos) << got;
}
