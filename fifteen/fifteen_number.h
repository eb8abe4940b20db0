#pragma once
// FifteenNumber: the number fifteen puzzle of scene "15": start button, clock, moves, the win.
#include <vector>

#include "engine/engine.h"
#include "fifteen/puzzle_element.h"

class ScoreManager;

namespace Assets::scripts::Fifteen {

class FifteenNumber : public engine::Component {
 public:
  static FifteenNumber* instance;

  engine::SceneObject* pazlearray = nullptr;
  engine::Text* winText = nullptr;
  engine::Text* winTextTimeCount = nullptr;
  engine::Text* winTextLastTimeCount = nullptr;
  engine::Text* time = nullptr;
  engine::Text* info = nullptr;
  engine::Ray m_ray;
  engine::RayHit m_RaycastHit;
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
  // The part of a second gathered toward the next one; double, so that a minute of frames
  // adds up to a whole minute.
  double m_time = 0;
  float m_time1 = 0;
  static bool _go;
  // The clock runs while set; `start` is the first-frame hook's name.
  bool m_start = false;
  engine::SceneObject* gmo = nullptr;
  bool startLevel = false;
  ScoreManager* scoreManager = nullptr;

  ~FifteenNumber() override;
  void awake() override;
  void start() override;
  void update() override;

  // The start button's handler; the button passes its own object.
  void f_Start(engine::SceneObject* button);
  // The on-screen back button's handler.
  void Back();

  // Settings shortcuts; an absent key reads as 0.
  static int f_GetKey(std::string_view key);
  static int f_SetKey(std::string_view key, int value);

  void Emty();
  void f_Click();
  bool f_Chrck();
  void f_Swap();
  engine::Routine GoTo(engine::Vec3 position, C_PuzzleElement* tile);
  bool f_Win();
  void MoveToCenter();
  void f_SetLastTime();
  void f_Time();

 private:
  void log_board() const;
};

}  // namespace Assets::scripts::Fifteen
