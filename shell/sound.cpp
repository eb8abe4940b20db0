/*
 * Holds the game's clips in one component that outlives scene loads and plays them at the main
 * camera's position. awake() publishes the component as Instance, through which play_effect finds
 * it. The phrase list must be filled before start(), which files the phrases under their enum
 * names for f_PlayAudio to look up.
 */
#include "shell/sound.h"

#include <cstdio>
#include <stdexcept>

using namespace engine;

C_Sound* C_Sound::Instance = nullptr;

namespace {
constexpr int kEffects = 13, kPhrases = 8, kNames = 5;

std::string numbered(const char* folder, const char* stem, int i) {
  char buf[96];
  // Numbers are zero-padded to two digits, so effect 3 is sounds/effects/effect_03.wav.
  std::snprintf(buf, sizeof buf, "sounds/%s/%s_%02d.wav", folder, stem, i);
  return buf;
}

ClipPtr labelled(const std::string& path, std::string label) {
  ClipPtr c = assets::clip(path);
  c->label = std::move(label);
  return c;
}
}  // namespace

// Both start() and f_PlayAudio take their map key from here, so the two stay in step; a new enum
// value needs a case here.
const char* C_Sound::name_of(GameName value) {
  switch (value) {
    case GameName::fifthStart:
      return "fifthStart";
    case GameName::fifthEnd:
      return "fifthEnd";
    case GameName::memories:
      return "memories";
    case GameName::numbers:
      return "numbers";
    case GameName::circls:
      return "circls";
    case GameName::para:
      return "para";
  }
  return "";
}

void C_Sound::load_default_clips() {
  // Clearing first makes a repeated call replace the lists rather than append to them.
  ml_Effects.clear();
  ml_Frace.clear();
  ml_Name.clear();
  for (int i = 0; i < kEffects; ++i)
    ml_Effects.push_back(labelled(numbered("effects", "effect", i), "effects " + std::to_string(i)));
  for (int i = 0; i < kPhrases; ++i)
    ml_Frace.push_back(labelled(numbered("phrases", "phrase", i), "phrases " + std::to_string(i)));
  for (int i = 0; i < kNames; ++i)
    ml_Name.push_back(labelled(numbered("names", "name", i), "names " + std::to_string(i)));
  Name = labelled("sounds/name.wav", "name");
}

void C_Sound::awake() {
  object().dont_destroy_on_load();
  Instance = this;
}

void C_Sound::start() {
  // The enum value doubles as the index into ml_Frace, so the order of the phrase files matters.
  // The loop ends at para: a value added after it needs a new limit.
  for (int v = 0; v <= static_cast<int>(GameName::para); ++v) {
    // With fewer phrase clips the filling stops at the first one missing.
    if (v >= static_cast<int>(ml_Frace.size())) {
      log::error("C_Sound: no phrase clip " + std::to_string(v) + "; the phrases from here on have no clip");
      break;
    }
    md_GameFrasa[name_of(static_cast<GameName>(v))] = ml_Frace[static_cast<std::size_t>(v)];
  }
}

void C_Sound::f_PlayAudio(GameName value) {
  auto it = md_GameFrasa.find(name_of(value));
  // A phrase is absent before start() has run, or when the phrase list was too short to reach it.
  if (it == md_GameFrasa.end()) throw std::out_of_range(std::string("no phrase for ") + name_of(value));
  play_at_camera(it->second);
}

float C_Sound::f_PlayAudioAtPoint(int number) {
  // A negative number turns into a huge index in the cast, so at() throws for it just as for one
  // past the end.
  const ClipPtr& clip = ml_Name.at(static_cast<std::size_t>(number));
  float length = clip ? clip->length : 0;
  play_at_camera(clip);
  return length;
}

void C_Sound::f_PlayName() { play_at_camera(Name); }

void play_at_camera(const ClipPtr& clip, float volume) {
  Camera* cam = Camera::main();
  // Without a main camera the clip plays at the world origin.
  audio::play_clip_at_point(clip, cam ? cam->transform().position() : Vec3{}, volume);
}

void play_effect(int index, float volume) {
  // Without a sound component the game goes on silently: a missing sound must not stop a
  // back key or an award.
  if (!C_Sound::Instance) {
    // Being static, the flag limits the warning to one per run of the program, however many
    // effects are skipped.
    static bool warned = false;
    if (!warned) log::warning("no sound component: effects are silent");
    warned = true;
    return;
  }
  play_at_camera(C_Sound::Instance->ml_Effects.at(static_cast<std::size_t>(index)), volume);
}
