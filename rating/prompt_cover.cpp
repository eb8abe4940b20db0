/*
 * Each frame asks both prompts whether they are in view, then blocks and fades the menu to match;
 * a prompt that does not exist counts as hidden.
 */
#include "rating/prompt_cover.h"

#include "rating/popup_manager.h"
#include "rating/rate_us.h"

using namespace engine;

void PromptCover::update() {
  bool window = BrelLibrary::CB_RateUs::Instance && BrelLibrary::CB_RateUs::Instance->in_view();
  bool popup = PopupManager::Instance && PopupManager::Instance->any_in_view();
  float target = window ? under_window : popup ? under_popup : 1;
  if (world_blocker) world_blocker->set_enabled(window || popup);
  if (!covered) return;
  // Fading from 1 to 0.35 at 4 per second takes about 0.16 s.
  covered->alpha = move_towards(covered->alpha, target, kFadePerSecond * delta_time());
  // Locked at once, unlocked only once the prompt has gone.
  covered->interactable = !window && !popup;
}
