/*
 * Checks the handling of the allocator tunables that are passed on through the environment. One
 * half sets the two variables, calls restore_caller_tunables and reads both back; the other asks
 * sets_cache_count about single strings. The tests change the real environment of the process, so
 * the fixture saves both variables before a test and puts them back after it.
 */
#include "app/launcher_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Keeps an unset variable apart from an empty one, and copies the text because a later setenv may
// invalidate the pointer from getenv.
std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// The reverse of env: no value removes the variable instead of leaving it empty.
void put(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

// What the test process had, put back after each case.
class LauncherEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    tunables_ = env(launcher_env::kTunables);
    mark_ = env(launcher_env::kAddedMark);
  }
  void TearDown() override {
    put(launcher_env::kTunables, tunables_);
    put(launcher_env::kAddedMark, mark_);
  }
  std::optional<std::string> tunables_, mark_;
};

}  // namespace

TEST_F(LauncherEnv, TheGameHandsItsChildrenTheCallersTunablesBack) {
  struct Case {
    std::optional<std::string> tunables;
    bool marked;
    std::optional<std::string> after;
  };
  const std::string off = launcher_env::kCachesOff;
  // The added text goes only if the mark is set and it is the whole value or the last entry after
  // a colon. "a=1:" plus the text stays without the mark, and "x" plus the text stays even with
  // it, because there it is only the tail of a longer entry.
  for (const Case& c : std::initializer_list<Case>{
           {off, true, std::nullopt},                                          // the caller had none
           {"glibc.malloc.mxfast=0:" + off, true, "glibc.malloc.mxfast=0"},    // the caller's are kept
           {off, false, off},                                                  // set by the caller, not added
           {"a=1:" + off, false, "a=1:" + off},
           {"glibc.malloc.tcache_count=01", true, "glibc.malloc.tcache_count=01"},  // not what was added
           {"x" + off, true, "x" + off},
           {std::nullopt, true, std::nullopt},
       }) {
    SCOPED_TRACE(c.tunables.value_or("(unset)") + (c.marked ? " marked" : ""));
    put(launcher_env::kTunables, c.tunables);
    put(launcher_env::kAddedMark, c.marked ? std::optional<std::string>("1") : std::nullopt);
    launcher_env::restore_caller_tunables();
    EXPECT_EQ(env(launcher_env::kTunables), c.after);
    // The mark is gone after each row, also where the tunables were left as they were.
    EXPECT_EQ(env(launcher_env::kAddedMark), std::nullopt);
  }
}

TEST(LauncherTunables, ACallersOwnCacheCountIsFoundAnywhereInTheList) {
  struct Case {
    const char* tunables;
    bool sets;
  };
  // The name must fill an entry from its start or a colon up to the "=". A longer name such as
  // tcache_counts or a prefix such as "x." does not count, while the value does not matter: 0
  // counts as set. A null pointer is accepted and means nothing is set.
  for (const Case& c : std::initializer_list<Case>{{nullptr, false},
                                                   {"", false},
                                                   {"glibc.malloc.tcache_count=7", true},
                                                   {"glibc.malloc.mxfast=0:glibc.malloc.tcache_count=0", true},
                                                   {"glibc.malloc.tcache_count_extra=1", false},
                                                   {"glibc.malloc.tcache_counts=1", false},
                                                   {"x.glibc.malloc.tcache_count=1", false},
                                                   {"glibc.malloc.tcache_max=64", false}}) {
    // A null pointer cannot be printed as text, so the trace shows a word in its place.
    SCOPED_TRACE(c.tunables ? c.tunables : "(unset)");
    EXPECT_EQ(launcher_env::sets_cache_count(c.tunables), c.sets);
  }
}
