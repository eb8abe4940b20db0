/*
 * Turns presses and releases into attempts of two pictures. Each frame f_Click lets a press choose
 * an item through f_GetItem, and the release files it in md_Items under the current key.
 * f_CheckItems then settles an attempt that holds two: equal IDs are destroyed and counted in
 * m_ParaCount, unequal ones turn back. When the last pair is found, the time bar stops and
 * InvokeWin follows after a delay, passing control to C_UI.
 */
#include "pair/pair_control.h"

#include <algorithm>

#include "ads/analytics_manager.h"
#include "pair/game_item.h"
#include "pair/init_game.h"
#include "pair/pair_ui.h"
#include "shell/effects.h"
#include "shell/scenes.h"
#include "shell/score_manager.h"
#include "shell/sound.h"

using namespace engine;

C_GameControl1* C_GameControl1::Instanse = nullptr;

namespace {
constexpr float kPickDistance = 50;
constexpr float kWinDelay = 1;
constexpr int kTouchSound = 11;

const char* bool_text(bool b) { return b ? "True" : "False"; }
}  // namespace

C_GameControl1::~C_GameControl1() {
  if (Instanse == this) Instanse = nullptr;
}

void C_GameControl1::start() {
  AnalyticsManager::CustomEvent("Game Pair");
  if (C_Sound::Instance) C_Sound::Instance->f_PlayAudio(C_Sound::GameName::para);
  if (C_Effects::Instance && m_SpeemPanel) C_Effects::Instance->f_ShowUI(*m_SpeemPanel, true);
  // The total is loaded before f_ShowReward, which prints allPoints.
  allPoints = f_GetPoints();
  if (C_UI::Instance) {
    C_UI::Instance->f_ShowReward();
    C_UI::Instance->f_CalculateReward();
  }
}

float C_GameControl1::f_GetPoints() {
  Settings& s = Game::get().settings();
  // A missing total and a stored -1 both mean no points yet, and either is replaced by a stored 0.
  if (!s.has_key(K_ALLPOINTS) || s.get_float(K_ALLPOINTS, 0) == -1) {
    s.set_float(K_ALLPOINTS, 0);
    return 0;
  }
  return s.get_float(K_ALLPOINTS, 0);
}

void C_GameControl1::f_SavePoints() { Game::get().settings().set_float(K_ALLPOINTS, allPoints); }

void C_GameControl1::InvokeWin() {
  if (C_UI::Instance) C_UI::Instance->f_StartWin();
}

bool C_GameControl1::f_CheckNull(const std::vector<C_GameItem*>& list) const {
  // One non-null item that is not destroyed is enough for true; an empty list gives false.
  return std::any_of(list.begin(), list.end(), [](const C_GameItem* i) { return i && !i->destroyed(); });
}

void C_GameControl1::f_Click() {
  if (input().back_down()) Game::get().load_scene(scenes::kMenu);
  if (input().pointer_down()) f_GetItem();
  // The release counts wherever the pointer is, provided the press chose an item. Clearing
  // mc_GameItem below keeps a later release from filing the same item again.
  if (input().pointer_up() && mc_GameItem) {
    log::info(std::to_string(m_SetItemCount));
    if (m_SetItemCount == 0) {
      log::info("create items");
      md_Items[keys] = C_Items{};
    }
    md_Items[keys].ml_Items.push_back(mc_GameItem);
    ++m_SetItemCount;
    f_CheckItems();
    // The key moves on only after f_CheckItems, because that search starts at the current key.
    if (m_SetItemCount == 2) {
      m_SetItemCount = 0;
      ++keys;
    }
    mc_GameItem = nullptr;
  }
}

void C_GameControl1::f_GetItem() {
  RayHit hit;
  if (!Game::get().physics().pick_pointer(kPickDistance, hit)) return;
  SceneObject& touched = hit.collider->object();
  if (touched.tag != "GameItem") return;
  C_GameItem* item = touched.get<C_GameItem>();
  // A picture already face up or in the open attempt would pair with itself.
  if (!item || !item->can_pick()) return;
  play_effect(kTouchSound, 1);
  mc_GameItem = item->f_ChoiseItem();
}

void C_GameControl1::f_CheckItems() {
  log::info(std::to_string(md_Items.size()));
  for (std::size_t i = 0; i < md_Items.size(); ++i) {
    int n = keys + static_cast<int>(i);
    log::info(std::to_string(n));
    auto it = md_Items.find(n);
    if (it == md_Items.end()) continue;
    std::vector<C_GameItem*>& items = it->second.ml_Items;
    bool live = f_CheckNull(items);
    log::info("count  " + std::to_string(items.size()) + " isNull  " + bool_text(live));
    if (items.size() != 2 || !live) continue;
    C_GameItem* a = items[0];
    C_GameItem* b = items[1];
    // Erasing the entry ends the life of the items reference, so both pointers are copied out
    // first.
    md_Items.erase(it);
    if (a->m_ID == b->m_ID) {
      a->f_Destroy();
      b->f_Destroy();
      ++m_ParaCount;
      int total = C_InitGame::Instance ? static_cast<int>(C_InitGame::Instance->ml_GameItems.size()) : 0;
      // Found items stay in ml_GameItems, so total is the full board: 6 items need 3 pairs. With
      // an odd count the division drops the single item.
      if (m_ParaCount == total / 2) {
        log::info("VICTORY");
        // The board is found: the round is won, whatever the bar does in the second before the win.
        if (C_UI::Instance) C_UI::Instance->m_isTTLStart = false;
        if (scoreManager) scoreManager->ShowText(total);
        // won() looks for this call by the same name.
        invoke(&C_GameControl1::InvokeWin, kWinDelay, "InvokeWin");
        m_ParaCount = 0;
      }
    } else {
      a->f_GoBack();
      b->f_GoBack();
    }
  }
  log::info(std::to_string(md_Items.size()));
}

void C_GameControl1::f_ClearRound() {
  // keys can stay as it is: with the map empty and the count at 0, the next release opens a fresh
  // attempt under it.
  md_Items.clear();
  m_SetItemCount = 0;
  mc_GameItem = nullptr;
  m_ParaCount = 0;
}
