#pragma once
// C_GameControl1: the pair game's controller. Reads touches, groups the touched pictures two
// by two into attempts, removes found pairs, turns wrong ones back, detects the found board
// and keeps the pair game's stored total.
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "pair/items.h"
#include "shell/leaderboard.h"

class C_GameItem;
class ScoreManager;

class C_GameControl1 : public engine::Component {
 public:
  static C_GameControl1* Instanse;
  // The menu's records read the same key.
  static constexpr const char* K_ALLPOINTS = LeaderboardFigures::kPairTotalKey;

  C_GameItem* mc_GameItem = nullptr;
  float m_speed = 1;
  engine::SceneObject* m_SpeemPanel = nullptr;
  engine::SceneObject* m_GameUI = nullptr;
  int m_SetItemCount = 0;
  int m_ParaCount = 0;
  std::map<int, C_Items> md_Items;
  int keys = 0;
  float m_reward = 0;
  float allPoints = 0;
  float m_rewardGameType = 1;
  ScoreManager* scoreManager = nullptr;

  ~C_GameControl1() override;
  void awake() override { Instanse = this; }
  void start() override;
  void update() override { f_Click(); }

  float f_GetPoints();
  void f_SavePoints();
  void InvokeWin();
  bool f_CheckNull(const std::vector<C_GameItem*>& list) const;
  void f_Click();
  void f_GetItem();
  void f_CheckItems();

  // Forgets the open attempt and the pairs found: the board they belong to is gone.
  void f_ClearRound();
  // The whole board has been found and the win is on its way.
  bool won() const { return is_invoking("InvokeWin"); }
};
