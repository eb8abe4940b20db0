#pragma once
// MainMenu_new: the menu's total score, the loads of the five games and the store links.
#include <string>

#include "engine/engine.h"

class MainMenu_new : public engine::Component {
 public:
  static MainMenu_new* Instance;

  std::string levelactivename;
  float langthclip = 0;
  bool isloadLevel = false;
  engine::Text* score = nullptr;
  float time = 0;
  // The store's web page that lists the maker's games.
  std::string otherGamesUrl = "https://play.google.com/store/search?q=pub:Vorlinde%20Games&c=apps";

  ~MainMenu_new() override {
    if (Instance == this) Instance = nullptr;
  }
  void awake() override { Instance = this; }
  void start() override;
  void update() override;

  void Button1_click();
  void Button2_click();
  void Button3_click();
  void Button4_click();
  void Button5_click();
  void LoadLevel(int index);
  void OtherGames();
  void Rate();

 private:
  void choose(int clip, const char* scene);
};
