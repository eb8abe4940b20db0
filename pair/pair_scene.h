#pragma once
// Scene "Para": the pair-matching game.
#include "engine/core/math.h"

void build_pair_scene();

namespace pair {
// The world point the board is laid out around.
inline constexpr engine::Vec3 kBoardCentre{0, 0, 0};
// The tint of each pair ID, bright and apart for the common kinds of colour blindness.
inline constexpr engine::Color kTints[] = {
    {1.00f, 0.84f, 0.04f, 1}, {1.00f, 0.59f, 0.08f, 1}, {0.94f, 0.31f, 0.16f, 1}, {0.35f, 0.75f, 0.96f, 1},
    {0.35f, 0.55f, 1.00f, 1}, {0.00f, 0.75f, 0.51f, 1}, {0.69f, 0.37f, 0.90f, 1}, {1.00f, 0.47f, 0.75f, 1},
    {0.67f, 0.88f, 0.16f, 1}, {0.94f, 0.94f, 0.94f, 1},
};
inline constexpr int kPictureCount = 10;
}  // namespace pair
