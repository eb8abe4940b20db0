#pragma once
// The one place that says which scenes exist, in build order.
#include "engine/core/scene_list.h"

namespace scenes {
inline constexpr int kSplash = 0;
inline constexpr int kMenu = 1;
inline constexpr int kFifteen = 2;
inline constexpr int kMemory = 3;
inline constexpr int kPair = 4;
inline constexpr int kCircle = 5;
inline constexpr int kNumbers = 6;
inline constexpr int kPictureFifteen = 7;
}  // namespace scenes

engine::SceneList make_scene_list();
