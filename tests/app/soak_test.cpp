// Ten minutes of random play from every scene, under the sanitizers: no crash, no report, and
// nothing the game holds alive grows without bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/monkey.h"
#include "tests/support/harness.h"

using namespace engine;

namespace {

constexpr double kSoakSeconds = 600;

struct Peaks {
  std::size_t objects = 0, components = 0, routines = 0;
  void add(const LiveCounts& c) {
    objects = std::max(objects, c.objects);
    components = std::max(components, c.components);
    routines = std::max(routines, c.routines);
  }
};

// Counts that changes of state explain (a board shown, a pop-up open) stay within this of the
// first half's peak; growth without bound does not.
bool within(std::size_t late, std::size_t early) { return late <= early + std::max<std::size_t>(10, early / 4); }

class Soak : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(Soak, TenMinutesOfRandomPlayHoldSteady) {
  Harness h;
  h.start_at(GetParam());
  Monkey monkey(1, {.report_every = 10});
  monkey.attach(h.game());
  h.step_seconds(kSoakSeconds);
  ASSERT_FALSE(h.game().quitting());

  // The scenes visited in both halves must not hold more alive in the second.
  std::map<std::string, Peaks> early, late;
  for (const MonkeySample& s : monkey.samples()) (s.time < kSoakSeconds / 2 ? early : late)[s.scene].add(s.live);
  for (const auto& [scene, second] : late) {
    auto first = early.find(scene);
    if (first == early.end()) continue;
    SCOPED_TRACE(scene);
    EXPECT_TRUE(within(second.objects, first->second.objects)) << first->second.objects << " -> " << second.objects;
    EXPECT_TRUE(within(second.components, first->second.components))
        << first->second.components << " -> " << second.components;
    EXPECT_TRUE(within(second.routines, first->second.routines)) << first->second.routines << " -> " << second.routines;
  }
  // A handful of routines at any time, wherever the monkey went.
  for (const MonkeySample& s : monkey.samples()) EXPECT_LE(s.live.routines, 40u) << s.scene << " at " << s.time;
  EXPECT_LE(h.backend().played().size(), HeadlessBackend::kRecordKept);
}

INSTANTIATE_TEST_SUITE_P(EveryScene, Soak,
                         ::testing::Values("Splash", "Main", "15", "memories", "Para", "circle", "Number", "Picture"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n == "15" ? std::string("Fifteen") : n;
                         });
