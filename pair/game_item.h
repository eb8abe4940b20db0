#pragma once
// C_GameItem: one picture of the pair board. Enters, turns face up and down through its
// animation controller, and leaves with a particle effect when its pair is found.
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"

class C_GameItem : public engine::Component {
 public:
  engine::Animator* ms_Animator = nullptr;
  engine::SpriteRenderer* ms_ItemPucture = nullptr;
  int m_ID = 0;
  std::vector<engine::Color> ml_Colors;
  std::map<int, std::string> md_Anim;
  engine::Template particleDestroy;
  bool m_FirstStart = false;
  bool m_IsReady = false;

  int s_ID() const { return m_ID; }
  void s_ID(int id) { m_ID = id; }

  void f_Start(int _id, engine::SpritePtr _sprite);
  void f_SetDictinaryAnimation();
  void f_SetColor(int arg);
  void f_SetPos(engine::Vec3 pos);
  // Turns face up and hands itself to the attempt; it stays chosen until it turns back.
  C_GameItem* f_ChoiseItem();
  void f_Destroy();
  void Hide();
  void f_GoBack();
  void f_Back();
  void f_SetBoxCol(bool b);
  // The collider's state as text ("true"/"false", any case, blanks around ignored); other
  // text leaves it as it is.
  void f_SetBoxColAn(const std::string& namebaool);

  // Not chosen and its collider on: face down and free to pick.
  bool can_pick() const;
  bool chosen() const { return m_Chosen; }

 private:
  engine::Routine _scaleOnStart();
  engine::BoxCollider* collider() const { return object().get<engine::BoxCollider>(); }

  bool m_Chosen = false;
};
