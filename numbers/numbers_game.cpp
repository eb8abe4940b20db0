/*
 * Runs the rounds of the numbers game from touches and timed calls. The first touch creates a
 * task; its cells stay readable for 1.5 seconds, are then switched over, may swap places, and only
 * after that does the blocker come off. Each touch is compared with the sorted digit list at the
 * current position. A finished list raises the step, a wrong touch sets it to 0, and either way
 * the blocker returns while the old cells are destroyed and the next task is scheduled.
 */
#include "numbers/numbers_game.h"

#include <algorithm>
#include <cstdio>

#include "ads/ad_manager.h"
#include "numbers/numbers_rules.h"
#include "shell/round_cell.h"
#include "shell/scenes.h"
#include "shell/score_manager.h"
#include "shell/sound.h"

using namespace engine;

namespace {

int draw_int(int a, int b) { return random::range(a, b); }

std::string place_of(const C_Cell& cell) {
  Vec3 p = cell.transform().position();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d (%.2f, %.2f)", cell.m_IDl, static_cast<double>(p.x), static_cast<double>(p.y));
  return buf;
}

}  // namespace

C_Game3* C_Game3::Instanse = nullptr;

C_Game3::~C_Game3() {
  if (Instanse == this) Instanse = nullptr;
}

void C_Game3::awake() { Instanse = this; }

void C_Game3::start() {
  if (C_Sound::Instance) C_Sound::Instance->f_PlayAudio(C_Sound::GameName::numbers);
}

void C_Game3::update() { f_Click(); }

void C_Game3::Back() {
  play_effect(12);
  GoogleAdManager::ShowInterStitialByStep();
  Game::get().load_scene(scenes::kMenu);
}

void C_Game3::f_StartGame() {
  if (m_Count) m_Count->text = "Curent Step :" + std::to_string(m_Step);
}

Vec3 C_Game3::f_getPos() {
  float x = random::range(-3.0f, 3.0f);
  float y = random::range(-3.0f, 3.4f);
  return {x, y, 0};
}

void C_Game3::f_GenerateID(std::vector<int>& list) { numbers::add_new_digit(list, draw_int); }

void C_Game3::f_DestroyAll() {
  for (C_Cell* cell : m_Cells) cell->f_Destroy();
  // The cells are gone at the end of this frame; nothing may reach them through the list.
  m_Cells.clear();
}

void C_Game3::f_ShowAllCircle() {
  log::info("sjow");
  for (C_Cell* cell : m_Cells) cell->f_SpriterendererSwitch(false);
}

void C_Game3::f_Raplace() { start_routine(c_replace(), "c_replace"); }

int C_Game3::f_GetCount(int count) { return numbers::cell_count(count, draw_int); }

void C_Game3::f_Click() {
  Input& in = input();
  if (in.back_down()) {
    play_effect(2);
    Game::get().load_scene(scenes::kMenu);
    return;
  }
  if (!in.pointer_down()) return;
  // Picking runs before the first task exists, so the touch that starts the game cannot also count
  // as an answer.
  f_GetItem();
  if (m_First) {
    m_First = false;
    if (m_TextStart) m_TextStart->object().set_active(false);
    if (m_Count) m_Count->object().set_active(true);
    f_CreateTask();
  }
}

void C_Game3::f_GetItem() {
  RayHit hit;
  if (!Game::get().physics().pick_pointer(50, hit) || hit.collider->object().tag != "GameItem") return;
  mc_Cell = hit.collider->object().get<C_Cell>();
  if (!mc_Cell) return;
  log::info(mc_Cell->IsActive ? "True" : "False");
  if (!mc_Cell->IsActive) {
    // The position is back at 0 before the blocker lifts again, so it stays below the list's size;
    // at() would throw otherwise.
    int expected = ml_TAskID.at(static_cast<std::size_t>(m_curentStep));
    log::info(std::to_string(mc_Cell->m_IDl) + "<><><>" + std::to_string(expected));
    mc_Cell->f_SpriterendererSwitch(false);
    mc_Cell->IsActive = true;
    if (mc_Cell->m_IDl == expected) {
      play_effect(11);
      ++m_curentStep;
      if (m_curentStep >= m_MaxStepInRound) {
        m_Block->set_enabled(true);
        ++m_Step;
        m_curentStep = 0;
        if (scoreManager) scoreManager->ShowText(m_Step);
        f_StartGame();
        // The 0.5 and 1.3 second delays must keep this order: f_CreateTask empties m_Cells without
        // destroying anything, so running it first would leave the old cells on the board and let
        // f_DestroyAll remove the new ones.
        invoke(&C_Game3::f_DestroyAll, 0.5f, "f_DestroyAll");
        invoke(&C_Game3::f_CreateTask, 1.3f, "f_CreateTask");
      }
    } else {
      play_effect(4);
      m_Block->set_enabled(true);
      f_ShowAllCircle();
      // Step 0 gives the range 2 to 3 with 3 excluded, so the next task has exactly two cells.
      m_Step = 0;
      f_StartGame();
      invoke(&C_Game3::f_DestroyAll, 1.0f, "f_DestroyAll");
      m_curentStep = 0;
      invoke(&C_Game3::f_CreateTask, 2.0f, "f_CreateTask");
    }
  }
  mc_Cell = nullptr;
}

void C_Game3::f_CreateTask() {
  play_effect(3, 0.6f);
  m_Cells.clear();
  m_Block->set_enabled(true);
  m_MaxStepInRound = f_GetCount(m_Step);
  std::vector<int> ids;
  for (int i = 0; i < m_MaxStepInRound; ++i) f_GenerateID(ids);
  // Sorting turns the digits into the touch order: drawn 7, 2, 5 become 2, 5, 7, and cell 2 must
  // be touched first.
  std::sort(ids.begin(), ids.end());
  ml_TAskID = ids;
  std::string line = "task:";
  for (int id : ml_TAskID) {
    SceneObject& o = instantiate(itempref);
    o.name = "Cell " + std::to_string(id);
    o.transform.local_position = f_getPos();
    o.transform.local_rotation = 0;
    C_Cell* cell = o.get<C_Cell>();
    cell->m_IDl = id;
    cell->f_SetText(std::to_string(id));
    m_Cells.push_back(cell);
    (line += ' ') += std::to_string(id);
  }
  log::info(line);
  invoke(&C_Game3::f_SetCircleActive, 1.5f, "f_SetCircleActive");
}

void C_Game3::f_SetCircleActive() {
  play_effect(5, 0.6f);
  for (C_Cell* cell : m_Cells) cell->f_SpriterendererSwitch(true);
  if (!numbers::may_swap(m_Step)) {
    log::info("blick off");
    open_touching();
    return;
  }
  if (numbers::swap_roll_wins(random::range(0, 100))) {
    log::info("WTF");
    f_Raplace();
  } else {
    open_touching();
  }
}

Routine C_Game3::c_replace() {
  auto [a, b] = numbers::pick_swap_pair(static_cast<int>(m_Cells.size()), draw_int);
  if (a < 0) {
    open_touching();
    co_return;
  }
  C_Cell* first = m_Cells.at(static_cast<std::size_t>(a));
  C_Cell* second = m_Cells.at(static_cast<std::size_t>(b));
  first->m_canReplace = false;
  second->m_canReplace = false;
  // Both start places are saved before either cell moves, since each is the other's fixed target.
  Vec3 pos_a = first->transform().position();
  Vec3 pos_b = second->transform().position();
  while (true) {
    // Both cells cover the same distance at the same speed, so checking the first is enough. The
    // comparison is exact, so the loop ends only when move_towards lands right on pos_b.
    if (first->transform().position() == pos_b) {
      open_touching();
      co_return;
    }
    // Five units per second at any frame rate: cells 3 units apart need about 0.6 seconds.
    float step = 5 * delta_time();
    first->transform().set_position(move_towards(first->transform().position(), pos_b, step));
    second->transform().set_position(move_towards(second->transform().position(), pos_a, step));
    co_await next_frame();
  }
}

void C_Game3::open_touching() {
  m_Block->set_enabled(false);
  std::string line = "touch:";
  for (int id : ml_TAskID)
    for (C_Cell* cell : m_Cells)
      if (cell->m_IDl == id) (line += ' ') += place_of(*cell);
  log::info(line);
}
