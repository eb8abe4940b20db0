/*
 * Passes the pair scene's button presses on to the singletons that run the board, the UI, the
 * effects and the game control, testing each for null first. The chosen board size is held here in
 * x and y until a start press hands it to C_InitGame, while speed and size factor go straight to
 * C_GameControl1, after which the reward is recalculated.
 */
#include "pair/button_control.h"

#include "ads/ad_manager.h"
#include "pair/init_game.h"
#include "pair/pair_control.h"
#include "pair/pair_rules.h"
#include "pair/pair_ui.h"
#include "shell/effects.h"
#include "shell/scenes.h"
#include "shell/sound.h"

using namespace engine;

namespace {
constexpr int kButtonSound = 12;

void button_sound() {
  if (C_Sound::Instance) play_effect(kButtonSound, 1);
}
}  // namespace

// A singleton that does not exist counts as idle, so it cannot hold back a start.
bool C_ButtonControll::between_rounds() {
  if (C_InitGame::Instance && !C_InitGame::Instance->empty()) return false;
  if (C_UI::Instance && C_UI::Instance->ending()) return false;
  if (C_GameControl1::Instanse && C_GameControl1::Instanse->won()) return false;
  return true;
}

void C_ButtonControll::f_StartGame() {
  if (!between_rounds()) {
    log::warning("f_StartGame: a round is already running");
    return;
  }
  button_sound();
  if (C_InitGame::Instance) C_InitGame::Instance->f_StartInit(x, y);
}

void C_ButtonControll::f_SetSpeed(float speed) {
  button_sound();
  if (C_GameControl1::Instanse) C_GameControl1::Instanse->m_speed = speed;
  if (C_UI::Instance) C_UI::Instance->f_CalculateReward();
}

void C_ButtonControll::f_SetTypeOfGame(float i) {
  button_sound();
  log::info(pair::float_text(i));
  // A value without a size leaves x, y, label and factor as they were; the reward is still
  // recalculated.
  if (std::optional<pair::BoardSize> size = pair::board_size(i)) {
    x = size->x;
    y = size->y;
    if (C_UI::Instance && C_UI::Instance->m_SliderText) C_UI::Instance->m_SliderText->text = size->label;
    if (C_GameControl1::Instanse) C_GameControl1::Instanse->m_rewardGameType = size->factor;
  }
  if (C_UI::Instance) C_UI::Instance->f_CalculateReward();
}

void C_ButtonControll::f_BackToMenu() {
  button_sound();
  GoogleAdManager::ShowInterStitialByStep();
  Game::get().load_scene("main");
}

void C_ButtonControll::f_ShowGameUI(SceneObject& trans) {
  if (C_Effects::Instance) C_Effects::Instance->f_ShowUI(trans, true);
}

void C_ButtonControll::f_HideGameUI(SceneObject& trans) {
  if (C_Effects::Instance) C_Effects::Instance->f_ShowUI(trans, false);
}

void C_ButtonControll::f_StartFC() {
  if (C_UI::Instance) C_UI::Instance->f_StartFC();
}
