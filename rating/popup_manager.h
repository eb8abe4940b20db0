#pragma once
// PopupManager: prepares the menu's pop-ups and slides the rate pop-up in on a schedule of menu
// starts, in the player's language, until the player has gone to the store to rate.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "rating/popup.h"

class PopupManager : public engine::Component {
 public:
  static PopupManager* Instance;

  // The first one is the rate pop-up.
  std::vector<Popup*> Popups;
  float topY = 0;
  engine::Canvas* MainCanvas = nullptr;
  std::string RateKey;
  bool isDontDestroy = false;
  int sizePopups = 0;

  ~PopupManager() override;
  void awake() override { Instance = this; }
  void start() override;

  // Called once per menu start; true when the rate pop-up showed on this start.
  bool ShowRate();
  int IsRate();
  Lang GetSystemLanguage();

  // An absent key is stored as 0 and read as -1.
  static int GetIntPlPrefs(const std::string& key);
  static void SetIntPlPrefs(const std::string& key, int value);

  // Any pop-up shown or on its way in.
  bool any_in_view() const;
};
