/*
 * Builds a board in two stages. f_StartInit creates and places the items and deals their IDs at
 * once, then f_InitGameItem runs after a delay, starts the countdown and gives each item its ID
 * and picture. ml_GameItems and m_ArrayID are parallel lists matched by index. New items are
 * appended to ml_GameItems, so f_ItemDel has to clear the old board before another is started.
 */
#include "pair/init_game.h"

#include <algorithm>
#include <string>

#include "pair/game_item.h"
#include "pair/pair_control.h"
#include "pair/pair_rules.h"
#include "pair/pair_ui.h"

using namespace engine;

C_InitGame* C_InitGame::Instance = nullptr;

namespace {
constexpr float kStartDelay = 1;
}

C_InitGame::~C_InitGame() {
  // A newer instance may already have taken the pointer in awake, and it must keep it.
  if (Instance == this) Instance = nullptr;
}

void C_InitGame::f_StartInit(int x, int y) {
  f_CreateGameItem(x, y);
  f_SetArrayID(x * y);
  // The string has to match the one empty() passes to is_invoking, or a board still waiting to
  // start would count as absent.
  invoke(&C_InitGame::f_InitGameItem, kStartDelay, "f_InitGameItem");
}

void C_InitGame::f_SetArrayID(int length) {
  m_ArrayID = pair::deal_ids(length, [](int a, int b) { return random::range(a, b); });
  // The alternating counter ends where the deal left it: 1 after an odd length.
  m_countPara = length > 0 && length % 2 == 1 ? 1 : 0;
  // The deal, for scripted players and for reading a round back from the log.
  std::string line = "deal:";
  for (int id : m_ArrayID) (line += ' ') += std::to_string(id);
  log::info(line);
}

void C_InitGame::f_CreateGameItem(int x, int y) {
  if (!ms_Prefab) {
    log::error("C_InitGame: no item template");
    return;
  }
  for (int i = 0; i < x * y; ++i) {
    SceneObject& o = instantiate(ms_Prefab, ms_parent);
    o.transform.set_position(ms_parent ? ms_parent->transform.position() : Vec3{});
    o.transform.local_rotation = 0;
    C_GameItem* item = o.get<C_GameItem>();
    if (!item) {
      log::error("C_InitGame: the item template has no C_GameItem");
      destroy(o);
      // A skipped item leaves the list shorter than x * y, which is why f_SetPosItem and
      // f_InitGameItem also limit themselves by the list's size.
      continue;
    }
    ml_GameItems.push_back(item);
  }
  f_SetPosItem(x, y);
}

void C_InitGame::f_SetPosItem(int x, int y) {
  if (y <= 0 || x <= 0) return;
  Vec3 centre = ms_parent ? ms_parent->transform.position() : Vec3{};
  int count = std::min(x * y, static_cast<int>(ml_GameItems.size()));
  for (int k = 0; k < count; ++k) {
    Vec2 d = pair::grid_offset(k, x, y);
    ml_GameItems[static_cast<std::size_t>(k)]->f_SetPos({centre.x + d.x, centre.y + d.y, centre.z});
  }
}

void C_InitGame::f_InitGameItem() {
  if (C_UI::Instance) C_UI::Instance->f_StartFC();
  for (std::size_t k = 0; k < ml_GameItems.size() && k < m_ArrayID.size(); ++k) {
    int id = m_ArrayID[k];
    SpritePtr picture;
    if (id >= 0 && static_cast<std::size_t>(id) < ml_ItemsPicture.size())
      picture = ml_ItemsPicture[static_cast<std::size_t>(id)];
    else
      log::warning("C_InitGame: no picture for pair " + std::to_string(id));
    ml_GameItems[k]->f_Start(id, picture);
  }
}

bool C_InitGame::f_isAllGIReady() const {
  // An empty board counts as ready, since all_of is true for an empty range.
  return std::all_of(ml_GameItems.begin(), ml_GameItems.end(), [](const C_GameItem* i) { return i->m_IsReady; });
}

void C_InitGame::f_ItemsBack() {
  for (C_GameItem* item : ml_GameItems) item->f_GoBack();
}

void C_InitGame::f_ItemDel() {
  for (C_GameItem* item : ml_GameItems) destroy(item->object());
  ml_GameItems.clear();
  // An attempt left open would point at items that are gone, and the pairs found so far
  // belong to this board only.
  if (C_GameControl1::Instanse) C_GameControl1::Instanse->f_ClearRound();
}
