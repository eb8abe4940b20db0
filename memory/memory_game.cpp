/*
 * Runs the memory game as a loop of showing and answering. f_StartGame draws a task and shows its
 * pictures one by one; presses on cells are then compared with the task in order, and a finished
 * task or a mistake schedules the next f_StartGame. m_Step is the current task length and
 * m_curentStep the number of right answers so far. m_Block is enabled while pictures are shown and
 * during the pause after a task ends, and the end of the showing disables it.
 */
#include "memory/memory_game.h"

#include <string>

#include "ads/ad_manager.h"
#include "memory/memory_cell.h"
#include "memory/memory_task.h"
#include "shell/scenes.h"
#include "shell/score_manager.h"
#include "shell/sound.h"

using namespace engine;

C_MainGame2* C_MainGame2::Instanse = nullptr;

namespace {
constexpr float kPickDistance = 50;
constexpr float kSecondsPerPicture = 1;
constexpr float kPauseAfterRight = 1;
constexpr float kPauseAfterWrong = 2;
constexpr float kBackDelay = 0.3f;
}  // namespace

// Clears the pointer only while it is still this object's, so a newer instance set in awake is
// kept.
C_MainGame2::~C_MainGame2() {
  if (Instanse == this) Instanse = nullptr;
}

void C_MainGame2::awake() { Instanse = this; }

void C_MainGame2::start() {
  if (C_Sound::Instance) C_Sound::Instance->f_PlayAudio(C_Sound::GameName::memories);
}

void C_MainGame2::update() { f_Click(); }

// m_TextStart, ms_TaskWindow, m_Block and scoreManager are used without a null test, so they must
// be set before play starts.
void C_MainGame2::f_StartGame() {
  // One task at a time: a second start while pictures are still showing would run two
  // showings over the one window.
  if (showing()) {
    log::warning("f_StartGame: a task is still being shown");
    return;
  }
  // A start by hand replaces a start that was already scheduled.
  cancel_invoke("f_StartGame");
  play_effect(3, 0.6f);
  m_TextStart->text = "Curent Step :" + std::to_string(m_Step);
  f_GenerateTaskID();
  show_ = start_routine(c_StartShowTask(), "c_StartShowTask");
}

void C_MainGame2::f_GenerateTaskID() {
  ml_TAskID = memory::generate_task(m_Step, [](int a, int b) { return random::range(a, b); });
  std::string line = "task:";
  for (int id : ml_TAskID) (line += ' ') += std::to_string(id);
  log::info(line);
}

Routine C_MainGame2::c_StartShowTask() {
  m_Block->set_enabled(true);
  for (int i = 0; i < m_Step; ++i) {
    // Task ids are indexes into ml_Sprite; at() throws for an id that has no picture.
    ms_TaskWindow->sprite = ml_Sprite.at(static_cast<std::size_t>(ml_TAskID.at(static_cast<std::size_t>(i))));
    co_await seconds(kSecondsPerPicture);
  }
  log::info("null");
  ms_TaskWindow->sprite = nullptr;
  m_Block->set_enabled(false);
  co_await next_frame();
}

void C_MainGame2::f_Click() {
  if (input().back_down()) {
    // Leaving must not depend on the sound: without a sound component the key still goes back.
    play_effect(2);
    Game::get().load_scene(scenes::kMenu);
  }
  if (input().pointer_down()) f_GetItem();
}

void C_MainGame2::f_GetItem() {
  RayHit hit;
  if (!Game::get().physics().pick_pointer(kPickDistance, hit)) return;
  SceneObject& touched = hit.collider->object();
  if (touched.tag != "GameItem") return;
  C_MemoryCell* cell = touched.get<C_MemoryCell>();
  if (!cell) return;
  // Before the first task, or past its end, there is nothing to compare against.
  int expected = memory::expected_id(ml_TAskID, m_curentStep);
  if (expected < 0) return;

  mc_Cell = cell->f_Getitem();
  log::info(std::to_string(mc_Cell->f_getID()) + "<><><>" + std::to_string(expected));

  if (mc_Cell->f_getID() == expected) {
    play_effect(11, 1);
    mc_Cell->f_SetActive(true);
    ++m_curentStep;
    // With m_Step at 3, the third right answer brings m_curentStep to 3: the length becomes 4, the
    // count returns to 0 and the next task starts after 1 second.
    if (m_curentStep == m_Step) {
      m_Block->set_enabled(true);
      ++m_Step;
      m_curentStep = 0;
      scoreManager->ShowText(m_Step);
      // The name given here is the one f_StartGame cancels by, so the two strings must match.
      invoke(&C_MainGame2::f_StartGame, kPauseAfterRight, "f_StartGame");
    }
  } else {
    play_effect(4, 0.6f);
    m_Block->set_enabled(true);
    mc_Cell->f_SetActive(false);
    // One mistake drops the length back to 1, whatever had been reached.
    m_Step = 1;
    m_curentStep = 0;
    invoke(&C_MainGame2::f_StartGame, kPauseAfterWrong, "f_StartGame");
  }
  mc_Cell = nullptr;
}

void C_MainGame2::Back() {
  play_effect(12);
  GoogleAdManager::ShowInterStitialByStep();
  // The button leaves 0.3 seconds after the press, while the back key in f_Click loads the menu
  // directly.
  invoke(&C_MainGame2::InvokeLoad, kBackDelay, "InvokeLoad");
}

void C_MainGame2::InvokeLoad() { Game::get().load_scene(scenes::kMenu); }
