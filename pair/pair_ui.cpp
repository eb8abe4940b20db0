/*
 * Carries a round from countdown to ending. f_StartFC starts the routine that counts down, turns
 * the board back and sets m_isTTLStart; from then on f_TTL drains the bar every frame. An empty
 * bar leads to the loss and f_StartWin to the win, and both go through start_ending to c_Lose,
 * which deletes the board, shows the given text and brings the size and speed panel back.
 */
#include "pair/pair_ui.h"

#include "ads/ad_manager.h"
#include "pair/init_game.h"
#include "pair/pair_control.h"
#include "pair/pair_rules.h"
#include "shell/effects.h"
#include "shell/sound.h"

using namespace engine;

C_UI* C_UI::Instance = nullptr;

namespace {
constexpr int kWinPhrase = 6;
constexpr int kLosePhrase = 7;
constexpr int kCountFrom = 5;
constexpr float kTextRate = 4;
constexpr float kTextHold = 3;

void play_phrase(int index) {
  // The at() call throws if the phrase list is shorter than the index.
  if (C_Sound::Instance) play_at_camera(C_Sound::Instance->ml_Frace.at(static_cast<std::size_t>(index)));
}

void show_panel(SceneObject* panel, bool show) {
  if (panel && C_Effects::Instance) C_Effects::Instance->f_ShowUI(*panel, show);
}
}  // namespace

C_UI::~C_UI() {
  if (Instance == this) Instance = nullptr;
}

void C_UI::f_StartFC() {
  // One countdown per round: a second one would turn the board back twice.
  if (countdown_.running()) stop_routine(countdown_);
  countdown_ = start_routine(c_StartFC(), "c_StartFC");
}

Routine C_UI::c_StartFC() {
  co_await seconds(1);
  int FC = kCountFrom;
  float time = 0;
  bool startFC = true;
  if (m_FCText) m_FCText->text = std::to_string(FC);
  while (startFC) {
    time += delta_time();
    if (time >= 1) {
      // The part of a frame beyond one second is dropped, so the count can run slightly longer
      // than five seconds.
      time = 0;
      --FC;
      if (m_FCText) m_FCText->text = std::to_string(FC);
    }
    if (FC == 0) {
      if (C_InitGame::Instance) C_InitGame::Instance->f_ItemsBack();
      if (m_FCText) m_FCText->text.clear();
      startFC = false;
      // The bar may drain only from here, once the pictures have been told to turn back.
      m_isTTLStart = true;
    }
    co_await next_frame();
  }
}

void C_UI::f_TTL() {
  if (!m_isTTLStart || !m_TTL || !C_GameControl1::Instanse) return;
  // At speed 2 the bar loses 0.01 a second, so a full one lasts 100 seconds.
  m_TTL->fill_amount += delta_time() * C_GameControl1::Instanse->m_speed * -kDrain;
  if (m_TTL->fill_amount > 0) return;
  m_isTTLStart = false;
  log::info("lose");
  play_phrase(kLosePhrase);
  start_ending(m_Lose);
}

void C_UI::f_StartWin() {
  play_phrase(kWinPhrase);
  if (C_GameControl1* c = C_GameControl1::Instanse) {
    // m_reward holds what f_CalculateReward last worked out, so that must run again whenever speed
    // or size changes. The sum is saved and added before f_ShowReward prints it.
    c->allPoints += c->m_reward;
    c->f_SavePoints();
  }
  f_ShowReward();
  start_ending(m_Win);
}

void C_UI::f_CalculateReward() {
  C_GameControl1* c = C_GameControl1::Instanse;
  if (!c) return;
  log::info(pair::float_text(c->m_speed) + "<>" + pair::float_text(c->m_rewardGameType));
  c->m_reward = pair::reward(c->m_speed, c->m_rewardGameType);
  if (m_reward) m_reward->text = pair::float_text(c->m_reward);
}

void C_UI::f_ShowReward() {
  if (Points && C_GameControl1::Instanse)
    Points->text = "You Points : " + pair::float_text(C_GameControl1::Instanse->allPoints);
}

void C_UI::start_ending(Text* Obg) {
  // The countdown of a board that is gone must not turn it back or start the bar.
  if (countdown_.running()) stop_routine(countdown_);
  ending_ = start_routine(c_Lose(Obg), "c_Lose");
}

Routine C_UI::c_Lose(Text* Obg) {
  // Both endings pass here, so the bar stands still while the text shows.
  m_isTTLStart = false;
  if (C_InitGame::Instance) C_InitGame::Instance->f_ItemDel();
  RectTransform* rt = Obg ? Obg->object().get<RectTransform>() : nullptr;
  if (rt) {
    // The exact comparison relies on move_towards stopping on its target. At a rate of 4,
    // unfolding from 0 to 1 takes about a quarter of a second.
    while (rt->scale.x != 1) {
      Vec3 s = move_towards(Vec3{rt->scale.x, rt->scale.y, 1}, Vec3{1, 1, 1}, kTextRate * delta_time());
      rt->scale = {s.x, s.y};
      co_await next_frame();
    }
    co_await seconds(kTextHold);
    while (rt->scale.x != 0) {
      Vec3 s = move_towards(Vec3{rt->scale.x, rt->scale.y, 1}, Vec3{0, 1, 1}, kTextRate * delta_time());
      rt->scale = {s.x, s.y};
      co_await next_frame();
    }
  }
  // This part runs even without a text, so the player can always start another round.
  if (C_GameControl1* c = C_GameControl1::Instanse) {
    show_panel(c->m_SpeemPanel, true);
    show_panel(c->m_GameUI, false);
  }
  if (m_TTL) m_TTL->fill_amount = 1;
  GoogleAdManager::ShowInterStitialByStep();
}
