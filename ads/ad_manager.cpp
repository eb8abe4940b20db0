#include "ads/ad_manager.h"

using namespace engine;

GoogleAdManager* GoogleAdManager::instance = nullptr;

GoogleAdManager::~GoogleAdManager() {
  if (instance == this) instance = nullptr;
}

void GoogleAdManager::awake() {
  if (instance && instance != this && !instance->destroyed()) {
    duplicate_ = true;
    Game::get().destroy(object());
    log::warning("You have duplicate Google Managers AD in your scene!");
    return;
  }
  instance = this;
  object().dont_destroy_on_load();
  Settings& s = Game::get().settings();
  _isAdvertsDisabled = s.has_key("AdmobDisabled") ? s.get_int("AdmobDisabled", 0) : 0;
}

bool GoogleAdManager::IsAdvertsDisabled() { return instance && instance->_isAdvertsDisabled == 1; }

void GoogleAdManager::SetAdvertsDisabled(bool disabled) {
  if (!instance) return;
  instance->_isAdvertsDisabled = disabled ? 1 : 0;
  Game::get().settings().set_int("AdmobDisabled", instance->_isAdvertsDisabled);
}

void GoogleAdManager::ShowInterStitialByStep() {
  if (!instance) {
    log::warning("advert step without an advert manager");
    return;
  }
  if (IsAdvertsDisabled()) return;
  GoogleAdManager& m = *instance;
  ++m.currentStep;
  if (m.currentStep < m.countStep) return;
  m.currentStep = 0;
  log::info("SHOW INTER");
  // No interstitial is held until adverts are requested: nothing to show or renew.
  if (!m.has_interstitial()) return;
}
