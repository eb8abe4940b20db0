#include "app/scene_list.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "tests/support/harness.h"

namespace {

// Each constant game code loads by, the name the wheel, the flags and the scripts use, and an
// object only that scene's builder makes.
struct SceneCase {
  int index;
  const char* name;
  const char* object;
};
constexpr SceneCase kScenes[] = {
    {scenes::kSplash, "Splash", "Splash"},      {scenes::kMenu, "Main", "MainMenu"},
    {scenes::kFifteen, "15", "FifteenNumber"},  {scenes::kMemory, "memories", "Task Frame"},
    {scenes::kPair, "Para", "Speed Panel"},     {scenes::kCircle, "circle", "Intro"},
    {scenes::kNumbers, "Number", "Start Text"}, {scenes::kPictureFifteen, "Picture", "PictureView"},
};

}  // namespace

TEST(SceneList, EachConstantBuildsTheSceneOfItsName) {
  engine::SceneList list = make_scene_list();
  for (const SceneCase& c : kScenes) {
    SCOPED_TRACE(c.name);
    const engine::SceneEntry* named = list.find(c.name);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->index, c.index);
    Harness h;
    h.start_at(c.index);
    EXPECT_EQ(h.scene(), c.index);
    EXPECT_NE(h.find(c.object), nullptr);
  }
}

TEST(SceneList, EverySceneHasItsOwnConstant) {
  engine::SceneList list = make_scene_list();
  std::set<int> indices;
  for (const engine::SceneEntry& e : list.entries()) indices.insert(e.index);
  // Two scenes on one index would leave the second unreachable.
  EXPECT_EQ(indices.size(), list.entries().size());
  EXPECT_EQ(list.entries().size(), std::size(kScenes));
}
