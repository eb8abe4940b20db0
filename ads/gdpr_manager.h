#pragma once
// GDPRManager: opens the consent window and wires it to the advert manager's consent store and
// to the two policy pages.
#include <functional>
#include <string>

#include "engine/engine.h"

namespace iBrelServices {

class GDPRManager : public engine::Component {
 public:
  static GDPRManager* instance;

  ~GDPRManager() override;
  void awake() override;

  const std::string& POLICY_URL() const { return policyUrl_; }
  const std::string& TOTAL_POLICY_URL() const { return totalPolicyUrl_; }
  static const char* GetGDPRWindowObject() { return "GDPR_English"; }

  // Opens a window under the manager; `finishCallback` runs when the player closes it.
  static void ShowGDPRWindow(std::function<void()> finishCallback);
  // The same, with resetting the adverts as the finish action.
  static void ShowGDPRWindow();

  void OnYesClick();
  void OnNoClick();
  void OnURLClick();
  void OnTotalURLClick();

 private:
  std::string policyUrl_;
  std::string totalPolicyUrl_;
};

}  // namespace iBrelServices
