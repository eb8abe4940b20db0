#pragma once
// GoogleAdManager: the one advert manager of a launch, and its step counter that paces interstitials.
#include "engine/engine.h"

class GoogleAdManager : public engine::Component {
 public:
  static GoogleAdManager* instance;

  // Step calls per step-paced interstitial.
  int countStep = 3;
  int currentStep = 0;
  int _isAdvertsDisabled = 0;

  ~GoogleAdManager() override;
  void awake() override;

  static bool IsAdvertsDisabled();
  // Counts one step; shows the interstitial on every countStep-th. Never waits.
  static void ShowInterStitialByStep();

  // The interstitial the counter shows; none until adverts are requested.
  bool has_interstitial() const { return false; }

 private:
  static void SetAdvertsDisabled(bool disabled);
  bool duplicate_ = false;
};
