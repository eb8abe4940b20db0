#pragma once
// The menu's leaderboard panel: the figures it shows, and its look following the labels' fade.
#include <string>
#include <vector>

#include "engine/engine.h"

class C_StartMain;

// The figures a player keeps, read from the settings store as the panel is built.
struct LeaderboardFigures {
  static constexpr const char* kPairTotalKey = "AllPoints";
  int total_score = 0;
  int best_fifteen_seconds = -1;  // -1: never won
  float pair_total = 0;

  static LeaderboardFigures read();
  // "1:05" for 65 seconds; a dash when there is no time yet.
  static std::string clock(int seconds);
};

// Keeps the panel's backdrop at the labels' alpha, and dims and locks the wheel while the panel
// is over it: the wheel lies on the UI, which is drawn over the world.
class LeaderboardLook : public engine::Component {
 public:
  engine::SpriteRenderer* backdrop = nullptr;
  engine::PanelGroup* covered = nullptr;
  const engine::TextLabel* lead = nullptr;

  void update() override;
};

// Builds the hidden panel at `centre` and hands its labels to the controller.
engine::SceneObject& build_leaderboard(C_StartMain& controller, engine::PanelGroup* covered, engine::Vec3 centre);
