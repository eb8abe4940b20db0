#pragma once
// C_Sound: every clip the game plays, in numbered lists, reached from any scene.
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"

class C_Sound : public engine::Component {
 public:
  enum class GameName { fifthStart = 0, fifthEnd = 1, memories = 2, numbers = 3, circls = 4, para = 5 };
  static const char* name_of(GameName value);

  static C_Sound* Instance;

  engine::ClipPtr Name;
  std::vector<engine::ClipPtr> ml_Effects;
  std::vector<engine::ClipPtr> ml_Frace;
  std::vector<engine::ClipPtr> ml_Name;
  std::map<std::string, engine::ClipPtr> md_GameFrasa;

  ~C_Sound() override {
    if (Instance == this) Instance = nullptr;
  }
  void awake() override;
  void start() override;

  // Plays the phrase registered under the value's name.
  void f_PlayAudio(GameName Name);
  // Plays name clip `number` and returns its full length in seconds.
  float f_PlayAudioAtPoint(int number);
  void f_PlayName();

  // Loads the clips shipped with the game into the lists.
  void load_default_clips();
};

// Plays a clip once at the main camera, where the listener is.
void play_at_camera(const engine::ClipPtr& clip, float volume = 1);
// Plays effect `index` of the sound component's list; errors out of range as a list would.
// Silent when there is no sound component.
void play_effect(int index, float volume = 1);
