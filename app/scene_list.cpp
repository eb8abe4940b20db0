/*
 * Builds the scene table that a Game is constructed with, so that it can then boot or load a scene
 * by its index. The builders are stored here and not called.
 */
#include "app/scene_list.h"

#include "circle/circle_scene.h"
#include "fifteen/fifteen_scenes.h"
#include "memory/memory_scene.h"
#include "numbers/numbers_scene.h"
#include "pair/pair_scene.h"
#include "shell/menu_scene.h"
#include "shell/splash_scene.h"

engine::SceneList make_scene_list() {
  using namespace scenes;
  engine::SceneList list;
  list.add(kSplash, {"Splash"}, build_splash_scene);
  // The menu is listed under two spellings that differ only in case; the other scenes have one
  // name each.
  list.add(kMenu, {"Main", "main"}, build_menu_scene);
  list.add(kFifteen, {"15"}, build_fifteen_number_scene);
  list.add(kMemory, {"memories"}, build_memory_scene);
  list.add(kPair, {"Para"}, build_pair_scene);
  list.add(kCircle, {"circle"}, build_circle_scene);
  list.add(kNumbers, {"Number"}, build_numbers_scene);
  list.add(kPictureFifteen, {"Picture"}, build_fifteen_picture_scene);
  return list;
}
