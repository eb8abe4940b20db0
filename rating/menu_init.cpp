/*
 * Chooses which rating prompt the menu shows as it starts.
 */
#include "rating/menu_init.h"

#include "rating/popup_manager.h"
#include "rating/rate_us.h"

using namespace engine;

MenuInit* MenuInit::Instance = nullptr;

MenuInit::~MenuInit() {
  if (Instance == this) Instance = nullptr;
}

void MenuInit::start() {
  bool popup_shown = false;
  if (PopupManager::Instance)
    popup_shown = PopupManager::Instance->ShowRate();
  else
    log::error("the menu has no pop-up manager to ask for the rate pop-up");
  // Without a PopupManager popup_shown stays false, so the window is still asked for.
  if (!popup_shown && BrelLibrary::CB_RateUs::Instance) BrelLibrary::CB_RateUs::Instance->f_ShowAtempt();
}
