/*
 * Runs one round of the number puzzle, from the start button to the result texts. f_Start has the
 * board made and shuffled and sets the clock going; a press then passes through f_Click, f_Chrck
 * and f_Swap, and the GoTo routine tests for the win once the tile has landed. The empty slot is a
 * tile too, the last of a_sr, so a move is an exchange of two positions. a_sr, m_toWin and
 * m_toStart share one index per tile, and Emty has to follow the slicing because it reads the last
 * tile.
 */
#include "fifteen/fifteen_number.h"

#include <cmath>
#include <limits>

#include "ads/ad_manager.h"
#include "fifteen/board_split.h"
#include "shell/scenes.h"
#include "shell/score_manager.h"
#include "shell/sound.h"

using namespace engine;

namespace Assets::scripts::Fifteen {

FifteenNumber* FifteenNumber::instance = nullptr;
int FifteenNumber::n = 4;
int FifteenNumber::m = 4;
int FifteenNumber::nm = 0;
bool FifteenNumber::_go = true;

namespace {

void show(Text* label, bool on) {
  if (label) label->object().set_active(on);
}

Vec2 collider_size(const SpriteRenderer& sr) {
  Vec3 lo, hi;
  sr.object().get<BoxCollider>()->world_box(lo, hi);
  return {hi.x - lo.x, hi.y - lo.y};
}

std::string whole(float seconds) { return std::to_string(static_cast<long long>(seconds)); }

}  // namespace

FifteenNumber::~FifteenNumber() {
  if (instance == this) instance = nullptr;
}

// _go is static and a win leaves it false, so a newly loaded scene has to switch input on again.
void FifteenNumber::awake() {
  instance = this;
  _go = true;
}

void FifteenNumber::start() {
  if (C_Sound::Instance) C_Sound::Instance->f_PlayAudio(C_Sound::GameName::fifthStart);
}

void FifteenNumber::update() {
  if (_go) f_Click();
  if (m_start) f_Time();
}

void FifteenNumber::f_Start(SceneObject* button) {
  show(info, false);
  show(winTextTimeCount, false);
  show(winTextLastTimeCount, false);
  show(winText, false);
  gmo = button;
  if (gmo) gmo->set_active(false);
  m_start = true;
  show(time, true);
  m_time = 0;
  m_time1 = 0;
  // The last round's time must not show for a frame.
  if (time) time->text = "TIME :0";
  _go = true;
  nm = n * m;
  a_sr.assign(static_cast<std::size_t>(nm), nullptr);
  m_toWin.assign(static_cast<std::size_t>(nm), Vec3{});
  m_toStart.assign(static_cast<std::size_t>(nm), Vec3{});
  // A failed slicing ends the round here: clock and taps go off, and Emty, which needs a real last
  // tile, is not reached.
  if (!C_Split::sliceNumber(a_sr, m_toWin, m_toStart, true, 4, 4)) {
    m_start = false;
    _go = false;
    Game::get().load_scene(scenes::kMenu);
    return;
  }
  Emty();
  log_board();
}

void FifteenNumber::log_board() const {
  // Which number stands on each cell, in reading order, 0 for the empty slot.
  std::vector<int> on_cell(a_sr.size(), -1);
  // Each tile is matched to its nearest m_toWin cell. With tile index 0 on cell 5, on_cell[5]
  // becomes 1; a cell that is nearest to no tile keeps -1.
  for (std::size_t k = 0; k < a_sr.size(); ++k) {
    Vec3 p = a_sr[k]->transform().position();
    std::size_t best = 0;
    float best_d = std::numeric_limits<float>::max();
    for (std::size_t c = 0; c < m_toWin.size(); ++c)
      if (float d = distance(p, m_toWin[c]); d < best_d) {
        best_d = d;
        best = c;
      }
    on_cell[best] = k + 1 == a_sr.size() ? 0 : static_cast<int>(k + 1);
  }
  std::string line = "board:";
  for (int v : on_cell) (line += ' ') += std::to_string(v);
  log::info(line);
}

// The new tag makes f_Click pass over the slot itself. A box 1 unit wide gives a radius of 1.11,
// which reaches the next tile across a gap below 0.11 but not one two cells away.
void FifteenNumber::Emty() {
  m_empty = a_sr.back();
  Vec2 s = collider_size(*m_empty);
  m_radius = std::max(s.x, s.y) + 0.11f;
  m_empty->object().tag = "Empty";
  m_image = m_empty->object().get<C_PuzzleElement>();
}

void FifteenNumber::f_Click() {
  if (input().back_down()) {
    play_effect(2);
    Game::get().load_scene(scenes::kMenu);
  }
  if (!input().pointer_down()) return;
  m_ray = Game::get().physics().pointer_ray();
  m_RaycastHit = {};
  if (!Game::get().physics().pick_pointer(500, m_RaycastHit)) return;
  SceneObject& hit = m_RaycastHit.collider->object();
  if (hit.tag != "Image_Puzzle") return;
  m_temp = hit.get<C_PuzzleElement>();
  // A tile still flying into the slot stays on its way; touching it again changes nothing.
  if (m_temp && !m_temp->m_InFlight && f_Chrck()) {
    log::info("Click4");
    play_effect(6);
    m_temp->f_Select();
    m_image->f_Select();
    f_Swap();
    m_image->f_UnSelect();
  }
  m_temp = nullptr;
}

// A tile may move only along a row or column. With a radius of 1.11 and the slot at (2, 2), a tile
// at (3, 2) passes, (3, 3) fails because both axes differ, and (4, 2) fails because 2 is not below
// 1.11.
bool FifteenNumber::f_Chrck() {
  if (!m_empty || !m_temp) return false;
  Vec3 E = m_empty->transform().position();
  Vec3 T = m_temp->transform().position();
  if (std::fabs(E.x - T.x) >= m_radius || std::fabs(E.y - T.y) >= m_radius) return false;
  bool same_x = approximately(E.x, T.x), same_y = approximately(E.y, T.y);
  return (same_x && !same_y) || (same_y && !same_x);
}

// The slot's position is saved before it jumps to the tile's place, or both would end on one cell.
// The tile goes to GoTo as an argument because f_Click clears m_temp while the flight is still
// going on.
void FifteenNumber::f_Swap() {
  Vec3 P = m_empty->transform().position();
  m_empty->transform().set_position(m_temp->transform().position());
  start_routine(GoTo(P, m_temp), "GoTo");
}

// With two tiles in the air, the first landing finds the other one off its cell and reports no
// win; the second landing tests again.
Routine FifteenNumber::GoTo(Vec3 position, C_PuzzleElement* tile) {
  co_await fly_tile(tile, position);
  f_Win();
}

// The limit is on the squared distance, so 1e-10 means 0.00001 units. Tiles can meet it because
// fly_tile ends on the exact target.
bool FifteenNumber::f_Win() {
  for (std::size_t i = 0; i < a_sr.size(); ++i) {
    Vec3 d = a_sr[i]->transform().position() - m_toWin.at(i);
    if (d.x * d.x + d.y * d.y + d.z * d.z >= 1e-10f) return false;
  }
  m_empty->color = colors::white;
  _go = false;
  if (gmo) gmo->set_active(true);
  m_start = false;
  show(winText, true);
  f_SetLastTime();
  show(time, false);
  if (C_Sound::Instance) C_Sound::Instance->f_PlayAudio(C_Sound::GameName::fifthEnd);
  MoveToCenter();
  if (scoreManager) scoreManager->ShowText(1);
  GoogleAdManager::ShowInterStitialByStep();
  return true;
}

void FifteenNumber::MoveToCenter() {
  for (std::size_t i = 0; i < a_sr.size(); ++i) {
    Transform& t = a_sr[i]->transform();
    t.set_position(move_towards(t.position(), m_toStart.at(i), 1.0f));
  }
}

// The stored time is read before it is replaced, so the text shows the earlier value. With 40
// stored, a win in 55 shows 55 and 40, then stores 55; a win in 30 leaves 40.
void FifteenNumber::f_SetLastTime() {
  log::info("Text");
  if (pazlearray) destroy(*pazlearray);
  show(info, true);
  show(winTextTimeCount, true);
  show(winTextLastTimeCount, true);
  const int stored = f_GetKey("time");
  if (winTextTimeCount) winTextTimeCount->text = "YOU TIME IS : " + whole(m_time1);
  if (winTextLastTimeCount) winTextLastTimeCount->text = "YOU LAST TIME IS : " + std::to_string(stored);
  // The key keeps the longest winning time, as it always has.
  if (m_time1 > static_cast<float>(stored)) f_SetKey("time", static_cast<int>(m_time1));
}

// A loop is needed because one slow frame can span several seconds: 0.9 gathered plus a 2.3 second
// frame adds 3 to m_time1 and leaves 0.2.
void FifteenNumber::f_Time() {
  m_time += delta_time();
  // The part above a whole second counts toward the next one.
  while (m_time >= 1.0) {
    m_time -= 1.0;
    m_time1 += 1;
  }
  if (time) time->text = "TIME :" + whole(m_time1);
}

void FifteenNumber::Back() {
  GoogleAdManager::ShowInterStitialByStep();
  play_effect(12);
  Game::get().load_scene(scenes::kMenu);
}

int FifteenNumber::f_GetKey(std::string_view key) {
  Settings& s = Game::get().settings();
  return s.has_key(key) ? s.get_int(key, 0) : 0;
}

int FifteenNumber::f_SetKey(std::string_view key, int value) {
  Game::get().settings().set_int(key, value);
  return value;
}

}  // namespace Assets::scripts::Fifteen
