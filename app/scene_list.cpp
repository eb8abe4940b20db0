#include "app/scene_list.h"

#include "shell/splash_scene.h"

engine::SceneList make_scene_list() {
  using namespace scenes;
  engine::SceneList list;
  list.add(kSplash, {"Splash"}, build_splash_scene);
  list.add(kMenu, {"Main", "main"}, [] { build_placeholder_scene({"Mindquarry", false, true}); });
  list.add(kFifteen, {"15"}, [] { build_placeholder_scene({"Fifteen"}); });
  list.add(kMemory, {"memories"}, [] { build_placeholder_scene({"Memory"}); });
  list.add(kPair, {"Para"}, [] { build_placeholder_scene({"Pairs", false}); });
  list.add(kCircle, {"circle"}, [] { build_placeholder_scene({"Circles"}); });
  list.add(kNumbers, {"Number"}, [] { build_placeholder_scene({"Numbers"}); });
  list.add(kPictureFifteen, {"Picture"}, [] { build_placeholder_scene({"Picture puzzle", false}); });
  return list;
}
