#pragma once
// C_Game: the picture fifteen puzzle: a picture cut into 4 x 4 tiles with a black empty slot.
#include <vector>

#include "engine/engine.h"
#include "fifteen/puzzle_element.h"

namespace Assets::scripts::Fifteen {

class C_Game : public engine::Component {
 public:
  engine::Ray m_ray;
  engine::RayHit m_RaycastHit;
  engine::TexturePtr sp;
  static int n;
  static int m;
  static int nm;
  std::vector<engine::SpriteRenderer*> a_sr;
  engine::SpriteRenderer* m_empty = nullptr;
  C_PuzzleElement* m_temp = nullptr;
  C_PuzzleElement* m_image = nullptr;
  std::vector<engine::Vec3> m_toWin;
  std::vector<engine::Vec3> m_toStart;
  float m_radius = 0;
  static bool _go;

  void start() override;
  void update() override;

  void Emty();
  void f_Click();
  bool f_Chrck();
  void f_Swap();
  engine::Routine GoTo(engine::Vec3 position, C_PuzzleElement* tile);
  bool f_Win();
  void MoveToCenter();
};

}  // namespace Assets::scripts::Fifteen
