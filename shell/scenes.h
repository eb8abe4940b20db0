#pragma once
// The build index of every scene, for game code that loads one; app/scene_list.cpp builds the
// list from these, so reordering the scenes changes only this file.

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
