/*
 * Runs the rounds of the circle game. Once C_CanStart allows it, update creates the first task,
 * and from then on the rounds chain themselves through delayed calls: f_CreateTask lights cells,
 * f_SetDeffColor hides them and opens the board, and f_Click judges the touches. A finished task
 * raises m_Step and a wrong touch resets it to 0; both schedule f_Restore and then the next
 * f_CreateTask. IsActive on the cells is the answer key throughout, whatever the cells look like.
 */
#include "circle/circle_game.h"

#include <algorithm>
#include <cstdio>

#include "ads/ad_manager.h"
#include "ads/analytics_manager.h"
#include "circle/can_start.h"
#include "circle/circle_rules.h"
#include "shell/round_cell.h"
#include "shell/scenes.h"
#include "shell/score_manager.h"
#include "shell/sound.h"

using namespace engine;

namespace {

int draw_int(int a, int b) { return random::range(a, b); }

}  // namespace

C_Game4* C_Game4::Instance = nullptr;

// Instance is cleared only if it still points here, so a newer game that has already awoken keeps
// its place.
C_Game4::~C_Game4() {
  if (Instance == this) Instance = nullptr;
}

void C_Game4::awake() { Instance = this; }

void C_Game4::start() {
  AnalyticsManager::CustomEvent("Game Circle");
  if (C_Sound::Instance) C_Sound::Instance->f_PlayAudio(C_Sound::GameName::circls);
}

void C_Game4::update() {
  // Until the introduction's last event sets camStart, nothing below runs, including the back key
  // handling in f_Click.
  if (!C_CanStart::Instance || !C_CanStart::Instance->camStart) return;
  if (f_Start) {
    f_CreateTask();
    f_Start = false;
    return;
  }
  f_Click();
}

void C_Game4::f_StartBut() {
  if (startBut) startBut->object().set_active(false);
  if (info) info->object().set_active(false);
  if (step) step->object().set_active(true);
  play_effect(6, 0.6f);
  // Moves the animator from Idle to the introduction, which ends by calling f_CanStart and so
  // releases update.
  if (ma_Animator) ma_Animator->set_bool("start", true);
}

void C_Game4::Back() {
  play_effect(12);
  GoogleAdManager::ShowInterStitialByStep();
  log::info("1222");
  Game::get().load_scene(scenes::kMenu);
}

void C_Game4::f_SetText() {
  if (m_StepText) m_StepText->text = "Step : " + std::to_string(m_Step);
}

int C_Game4::f_GetCount(int count) { return circle::lit_count(count, draw_int); }

void C_Game4::f_CreateTask() {
  play_effect(3, 0.6f);
  f_Restore();
  // m_Block stays enabled while the cells are shown and is switched off by f_SetDeffColor, when
  // answers are wanted.
  m_Block->set_enabled(true);
  lvlCountItems = f_GetCount(m_Step);
  log::info(std::to_string(lvlCountItems));
  for (int i = 0; i < lvlCountItems; ++i) f_GenerateID();
  log::info("next");
  // The lit cells and where they are, for scripted players.
  std::string line = "task:";
  for (C_Cell* cell : ml_Cell)
    if (cell->IsActive) {
      Vec3 p = cell->transform().position();
      char buf[64];
      std::snprintf(buf, sizeof buf, " %d (%.2f, %.2f)", cell->m_IDl, static_cast<double>(p.x),
                    static_cast<double>(p.y));
      line += buf;
    }
  log::info(line);
  invoke(&C_Game4::f_SetDeffColor, 2.0f, "f_SetDeffColor");
}

void C_Game4::f_GenerateID() {
  std::vector<bool> lit;
  lit.reserve(ml_Cell.size());
  for (C_Cell* cell : ml_Cell) lit.push_back(cell->IsActive);
  // The indexes of lit match those of ml_Cell, so the picked index can be used on the cells
  // directly.
  int i = circle::pick_unlit(lit, draw_int);
  if (i < 0) {
    log::error("C_Game4: no cell left to light");
    return;
  }
  C_Cell* cell = ml_Cell.at(static_cast<std::size_t>(i));
  cell->IsActive = true;
  cell->SetLaghtDarkCell(true);
}

// Only the look is reset here; IsActive must survive, because f_Click judges the touches by it.
void C_Game4::f_SetDeffColor() {
  for (C_Cell* cell : ml_Cell)
    if (cell->IsActive) cell->f_SetDefault();
  m_Block->set_enabled(false);
}

void C_Game4::f_Restore() {
  for (C_Cell* cell : ml_Cell) {
    cell->IsActive = false;
    cell->wrong = false;
    cell->f_SetDefault();
  }
  answerCount = 0;
  ml_Found.clear();
}

void C_Game4::f_Click() {
  Input& in = input();
  if (in.back_down()) {
    play_effect(2);
    Game::get().load_scene(scenes::kMenu);
    return;
  }
  if (in.pointer_down()) f_GetItem();
  if (!in.pointer_up() || !mc_Cell) return;
  C_Cell* cell = mc_Cell;
  // Cleared before judging, so one press is judged once. The cell that counts is the one pressed,
  // wherever the pointer is released.
  mc_Cell = nullptr;
  if (cell->IsActive) {
    if (std::find(ml_Found.begin(), ml_Found.end(), cell) != ml_Found.end()) return;
    ml_Found.push_back(cell);
    play_effect(11, 0.6f);
    cell->SetLaghtDarkCell(true);
    ++answerCount;
    f_LvlCompleted();
    return;
  }
  play_effect(4, 0.6f);
  cell->wrong = true;
  f_ShowAll();
  m_Step = 0;
  f_SetText();
  m_Block->set_enabled(true);
  // The solution shows for 1.5 s, then the board rests for another 1.5 s. The blocker stays on
  // until 2 s into the new task, 5 s after the mistake.
  invoke(&C_Game4::f_Restore, 1.5f, "f_Restore");
  invoke(&C_Game4::f_CreateTask, 3.0f, "f_CreateTask");
  GoogleAdManager::ShowInterStitialByStep();
}

void C_Game4::f_GetItem() {
  log::info("11");
  RayHit hit;
  if (!Game::get().physics().pick_pointer(50, hit) || hit.collider->object().tag != "GameItem") return;
  if (C_Cell* cell = hit.collider->object().get<C_Cell>()) mc_Cell = cell;
}

void C_Game4::f_LvlCompleted() {
  // ml_Found admits each lit cell once, so with three lit cells this passes only on the third
  // different one.
  if (answerCount != lvlCountItems) return;
  m_Block->set_enabled(true);
  ++m_Step;
  if (scoreManager) scoreManager->ShowText(m_Step);
  f_SetText();
  invoke(&C_Game4::f_Restore, 1.0f, "f_Restore");
  invoke(&C_Game4::f_CreateTask, 1.5f, "f_CreateTask");
}

void C_Game4::f_ShowAll() {
  for (C_Cell* cell : ml_Cell) {
    if (cell->wrong)
      cell->SetLaghtDarkCell(false);
    else if (cell->IsActive)
      cell->SetLaghtDarkCell(true);
  }
}
