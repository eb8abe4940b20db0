#pragma once
// C_InitGame: the pair board. Builds x by y items from a template, deals the pair IDs, lays
// the items out around the parent, starts them, turns them back and deletes the board.
#include <vector>

#include "engine/engine.h"

class C_GameItem;

class C_InitGame : public engine::Component {
 public:
  static C_InitGame* Instance;

  std::vector<engine::SpritePtr> ml_ItemsPicture;
  engine::Template ms_Prefab;
  engine::SceneObject* ms_parent = nullptr;
  std::vector<C_GameItem*> ml_GameItems;
  int m_countPara = 0;
  std::vector<int> m_ArrayID;

  ~C_InitGame() override;
  void awake() override { Instance = this; }

  void f_StartInit(int x, int y);
  void f_SetArrayID(int length);
  void f_CreateGameItem(int x, int y);
  void f_SetPosItem(int x, int y);
  void f_InitGameItem();
  bool f_isAllGIReady() const;
  void f_ItemsBack();
  void f_ItemDel();

  // No board stands and none is waiting to start its items.
  bool empty() const { return ml_GameItems.empty() && !is_invoking("f_InitGameItem"); }
};
