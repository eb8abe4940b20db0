/*
 * Opens the consent window and connects its buttons to the stored consent answer and the two
 * policy pages. awake must have run first, since it sets the instance, registers the window's
 * template and reads the page addresses. An answer is saved at the click, while the finish
 * callback runs when the window closes, so that callback already finds the new consent.
 */
#include "ads/gdpr_manager.h"

#include "ads/ad_manager.h"
#include "ads/ad_settings.h"
#include "ads/gdpr_view.h"
#include "ads/gdpr_window.h"
#include "engine/platform/ui_templates.h"

using namespace engine;

namespace iBrelServices {

GDPRManager* GDPRManager::instance = nullptr;

GDPRManager::~GDPRManager() {
  if (instance == this) instance = nullptr;
}

void GDPRManager::awake() {
  instance = this;
  RegisterGDPRWindowTemplate();
  const Config& c = Game::get().config();
  policyUrl_ = c.text(ad_keys::kPolicyUrl);
  totalPolicyUrl_ = c.text(ad_keys::kTotalPolicyUrl);
}

// Each failure is logged and returns without running finishCallback, so what was to follow the
// window does not happen then.
void GDPRManager::ShowGDPRWindow(std::function<void()> finishCallback) {
  if (!instance || instance->destroyed()) {
    log::error("the consent window cannot open: no GDPRManager");
    return;
  }
  const Template* make = ui_templates::find(GetGDPRWindowObject());
  if (!make) {
    log::error(std::string("the consent window cannot open: no template ") + GetGDPRWindowObject());
    return;
  }
  // The window becomes a child of the manager's object, which its handlers below point back to.
  SceneObject& window = Game::get().instantiate(*make, &instance->object());
  auto* view = window.get<UIGDPRView>();
  if (!view) {
    log::error("the consent window has no UIGDPRView");
    return;
  }
  GDPRManager* m = instance;
  view->OnOkClick = [m] { m->OnYesClick(); };
  view->OnNoClick = [m] { m->OnNoClick(); };
  view->OnGooglPolicyClick = [m] { m->OnURLClick(); };
  view->OnAllPolicyClick = [m] { m->OnTotalURLClick(); };
  // The handlers are in place before the fade-in starts.
  view->FinishCallback = std::move(finishCallback);
  view->StartFade(1);
}

void GDPRManager::ShowGDPRWindow() {
  ShowGDPRWindow([] { GoogleAdManager::ResetGoogleAds(); });
}

void GDPRManager::OnYesClick() { GoogleAdManager::SetGDORState(true); }

void GDPRManager::OnNoClick() { GoogleAdManager::SetGDORState(false); }

void GDPRManager::OnURLClick() { Game::get().device().open_url(policyUrl_); }

void GDPRManager::OnTotalURLClick() { Game::get().device().open_url(totalPolicyUrl_); }

}  // namespace iBrelServices
