/*
 * Drives the consent window from question to answer to removal. A press first runs the handler set
 * from outside, then swaps the question for the matching answer panel. Closing runs the finish
 * callback and starts a fade to 0, at whose end the window destroys its own object.
 */
#include "ads/gdpr_view.h"

using namespace engine;

namespace iBrelServices {

namespace {
void run(const std::function<void()>& action) {
  if (action) action();
}
void switch_panels(SceneObject* off, SceneObject* on) {
  if (off) off->set_active(false);
  if (on) on->set_active(true);
}
}  // namespace

void UIGDPRView::OnOkPress() {
  run(OnOkClick);
  switch_panels(mainPanel, okPanel);
}

void UIGDPRView::OnNoPress() {
  run(OnNoClick);
  switch_panels(mainPanel, noPanel);
}

void UIGDPRView::LeanAdMobPolicy() { run(OnGooglPolicyClick); }

void UIGDPRView::LeanAllPolicy() { run(OnAllPolicyClick); }

void UIGDPRView::CloseGDPRView() {
  // Releases the pointer now, so the fading window no longer blocks what lies under it.
  if (canvasGroup) canvasGroup->blocks_pointer = false;
  StartFade(0);
  // At once, not after the fade: the caller's next step does not wait for the picture.
  run(FinishCallback);
}

void UIGDPRView::SetupView(std::function<void()> onOkClick, std::function<void()> onNoClick,
                           std::function<void()> onGooglePolicyClick, std::function<void()> onAllPolicyClick,
                           std::function<void()> finishCallback) {
  OnOkClick = std::move(onOkClick);
  OnNoClick = std::move(onNoClick);
  OnGooglPolicyClick = std::move(onGooglePolicyClick);
  OnAllPolicyClick = std::move(onAllPolicyClick);
  FinishCallback = std::move(finishCallback);
  StartFade(1);
}

void UIGDPRView::StartFade(float target) {
  stop_routine(fade_);
  fade_ = start_routine(Fade(target), "Fade");
}

Routine UIGDPRView::Fade(float target) {
  for (;;) {
    if (!canvasGroup) co_return;
    float& a = canvasGroup->alpha;
    // Exact comparison works because the last step assigns the target itself. With frames of 0.1 s
    // the step is 0.5, so alpha goes 0, 0.5, 1 and the next pass ends here.
    if (a == target) {
      // Fully shown, the window keeps blocking the pointer; fully faded, it lets go and is
      // destroyed.
      canvasGroup->blocks_pointer = target == 1;
      if (target == 0) Game::get().destroy(object());
      co_return;
    }
    float step = kFadeSpeed * delta_time();
    if (std::abs(target - a) <= step)
      a = target;
    else
      a += target > a ? step : -step;
    co_await next_frame();
  }
}

}  // namespace iBrelServices
