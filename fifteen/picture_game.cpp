/*
 * Plays the picture puzzle, which begins as soon as the component starts: the picture is cut and
 * shuffled, and update then reads presses until the win. A press on a tile beside the slot swaps
 * the two positions, the slot at once and the tile by a flight, and each landing is followed by a
 * win test. The slot is the last piece of the picture, which Emty must mark before a move can be
 * accepted.
 */
#include "fifteen/picture_game.h"

#include <cmath>

#include "ads/analytics_manager.h"
#include "fifteen/board_split.h"
#include "shell/scenes.h"

using namespace engine;

namespace Assets::scripts::Fifteen {

int C_Game::n = 4;
int C_Game::m = 4;
int C_Game::nm = 0;
bool C_Game::_go = true;

void C_Game::start() {
  _go = true;
  AnalyticsManager::CustomEvent("Game 15 Puzzle");
  nm = n * m;
  a_sr.assign(static_cast<std::size_t>(nm), nullptr);
  m_toWin.assign(static_cast<std::size_t>(nm), Vec3{});
  m_toStart.assign(static_cast<std::size_t>(nm), Vec3{});
  // Without its picture there is nothing to cut: say which file and go back to the menu.
  if (!sp || sp->width <= 0 || sp->height <= 0) {
    log::error("picture puzzle: missing picture " + (sp ? sp->name : std::string("(none)")) + "; back to the menu");
    // The tile list still holds null pointers here, so input stays off until the menu replaces the
    // scene.
    _go = false;
    Game::get().load_scene(scenes::kMenu);
    return;
  }
  C_Split::slice(sp, n, m, a_sr, m_toWin, m_toStart, true);
  Emty();
}

void C_Game::update() {
  if (_go) f_Click();
}

void C_Game::Emty() {
  m_empty = a_sr.back();
  Vec3 lo, hi;
  m_empty->object().get<BoxCollider>()->world_box(lo, hi);
  m_radius = std::max(hi.x - lo.x, hi.y - lo.y) + 0.11f;
  // Black hides the slot's own piece of the picture; f_Win sets white again, so the solved picture
  // shows whole.
  m_empty->color = colors::black;
  m_empty->object().tag = "Empty";
  m_image = m_empty->object().get<C_PuzzleElement>();
}

void C_Game::f_Click() {
  if (input().back_down()) Game::get().load_scene(scenes::kMenu);
  if (!input().pointer_down()) return;
  m_ray = Game::get().physics().pointer_ray();
  m_RaycastHit = {};
  if (!Game::get().physics().pick_pointer(500, m_RaycastHit)) return;
  SceneObject& hit = m_RaycastHit.collider->object();
  if (hit.tag != "Image_Puzzle") return;
  m_temp = hit.get<C_PuzzleElement>();
  // A tile still flying into the slot stays on its way; touching it again changes nothing.
  if (m_temp && !m_temp->m_InFlight && f_Chrck()) {
    // Both tiles start to shrink, but the slot is already in its new place and grows back at once,
    // while the moving tile is unselected by fly_tile when it lands.
    m_temp->f_Select();
    m_image->f_Select();
    f_Swap();
    m_image->f_UnSelect();
  }
  m_temp = nullptr;
}

bool C_Game::f_Chrck() {
  if (!m_empty || !m_temp) return false;
  Vec3 E = m_empty->transform().position();
  Vec3 T = m_temp->transform().position();
  if (std::fabs(E.x - T.x) >= m_radius || std::fabs(E.y - T.y) >= m_radius) return false;
  // True when exactly one axis matches, which rules out diagonals. Exact comparison relies on
  // positions being handed over unchanged: the slot copies the tile's position and the tile lands
  // on the slot's old one.
  return (E.x == T.x) != (E.y == T.y);
}

void C_Game::f_Swap() {
  Vec3 P = m_empty->transform().position();
  m_empty->transform().set_position(m_temp->transform().position());
  start_routine(GoTo(P, m_temp), "GoTo");
}

Routine C_Game::GoTo(Vec3 position, C_PuzzleElement* tile) {
  co_await fly_tile(tile, position);
  log::info(f_Win() ? "True" : "False");
}

bool C_Game::f_Win() {
  for (std::size_t i = 0; i < a_sr.size(); ++i) {
    Vec3 d = a_sr[i]->transform().position() - m_toWin.at(i);
    if (d.x * d.x + d.y * d.y + d.z * d.z >= 1e-10f) return false;
  }
  m_empty->color = colors::white;
  _go = false;
  MoveToCenter();
  return true;
}

// Takes a single step of at most 1 unit: a tile 3 units from its m_toStart place stops 2 short.
void C_Game::MoveToCenter() {
  for (std::size_t i = 0; i < a_sr.size(); ++i) {
    Transform& t = a_sr[i]->transform();
    t.set_position(move_towards(t.position(), m_toStart.at(i), 1.0f));
  }
}

}  // namespace Assets::scripts::Fifteen
