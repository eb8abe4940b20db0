#pragma once
// UIGDPRView: the consent window itself: the question panel, the yes and no panels, and the
// fade of the whole window in and out.
#include <functional>

#include "engine/engine.h"

namespace iBrelServices {

class UIGDPRView : public engine::Component {
 public:
  static constexpr float kFadeSpeed = 5;  // alpha per second

  engine::SceneObject* mainPanel = nullptr;
  engine::SceneObject* okPanel = nullptr;
  engine::SceneObject* noPanel = nullptr;
  engine::PanelGroup* canvasGroup = nullptr;
  std::function<void()> OnOkClick;
  std::function<void()> OnNoClick;
  std::function<void()> OnGooglPolicyClick;
  std::function<void()> OnAllPolicyClick;
  std::function<void()> FinishCallback;

  void OnOkPress();
  void OnNoPress();
  void LeanAdMobPolicy();
  void LeanAllPolicy();
  void CloseGDPRView();
  void SetupView(std::function<void()> onOkClick, std::function<void()> onNoClick,
                 std::function<void()> onGooglePolicyClick, std::function<void()> onAllPolicyClick,
                 std::function<void()> finishCallback);

  // A new fade replaces the running one, so closing during the fade-in fades out at once.
  void StartFade(float target);

 private:
  engine::Routine Fade(float target);
  engine::RoutineHandle fade_;
};

}  // namespace iBrelServices
