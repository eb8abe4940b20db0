/*
 * Handles a game's choice in two steps: choose() starts the spoken name and stores the scene, then
 * update() loads that scene when the wait is over. A later choice made during the wait replaces
 * the stored scene.
 */
#include "shell/main_menu.h"

#include <stdexcept>

#include "ads/ad_manager.h"
#include "shell/sound.h"

using namespace engine;

MainMenu_new* MainMenu_new::Instance = nullptr;

void MainMenu_new::start() {
  int total = Game::get().settings().get_int("score", 0);
  log::info(std::to_string(total));
  if (score) score->text = "Total score: " + std::to_string(total);
}

void MainMenu_new::update() {
  if (!isloadLevel) return;
  // Counted from the first choice since the menu opened; never reset.
  time += delta_time();
  // With waits of 1.5 seconds, a second choice made 1 second after the first loads 0.5 seconds
  // later.
  if (time >= langthclip) {
    // The name is moved to a local and the flag cleared before the load, so one choice loads once
    // and the string does not depend on this component.
    std::string scene = std::move(levelactivename);
    isloadLevel = false;
    levelactivename.clear();
    Game::get().load_scene(scene);
  }
}

void MainMenu_new::choose(int clip, const char* scene) {
  if (!C_Sound::Instance) throw std::logic_error("no sound component to say the game's name");
  langthclip = C_Sound::Instance->f_PlayAudioAtPoint(clip);
  isloadLevel = true;
  levelactivename = scene;
}

void MainMenu_new::Button1_click() { choose(1, "memories"); }
void MainMenu_new::Button2_click() { choose(3, "Number"); }
void MainMenu_new::Button3_click() { choose(2, "circle"); }
void MainMenu_new::Button4_click() { choose(4, "15"); }
void MainMenu_new::Button5_click() { choose(0, "Para"); }

void MainMenu_new::LoadLevel(int index) {
  GoogleAdManager::ShowInterStitialByStep();
  // Index and button number differ: 3 goes to Button2_click, which plays clip 3 and loads
  // "Number". Other values choose nothing.
  switch (index) {
    case 0:
      Button5_click();
      break;
    case 1:
      Button1_click();
      break;
    case 2:
      Button3_click();
      break;
    case 3:
      Button2_click();
      break;
    case 4:
      Button4_click();
      break;
    default:
      break;
  }
}

void MainMenu_new::OtherGames() { Game::get().device().open_url(otherGamesUrl); }

void MainMenu_new::Rate() {
  Device& d = Game::get().device();
  d.open_url("market://details?id=" + d.package_id());
  // Stored even when no store could open the page.
  Game::get().settings().set_int("isRate", 42);
}
