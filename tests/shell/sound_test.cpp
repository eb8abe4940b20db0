/*
 * Checks how the sound component fills its clip lists and phrase dictionary, plays clips by index
 * or by name, and outlives scene changes. The lists are there after boot, while the dictionary is
 * filled from them in the first frame, so tests that alter a list do it in between. Playback is
 * counted through the labels the headless backend records. Bad indices must throw, whereas a
 * missing file must stay silent.
 */
#include <gtest/gtest.h>

#include "shell/scenes.h"
#include "shell/sound.h"
#include "tests/support/harness.h"

using namespace engine;

TEST(C_Sound, ListsHoldTheShippedClipsAndTheDictionaryIsFilledOnTheFirstFrame) {
  Harness h;
  h.boot();
  C_Sound* s = C_Sound::Instance;
  ASSERT_NE(s, nullptr);
  EXPECT_GE(s->ml_Effects.size(), 13u);
  EXPECT_GE(s->ml_Frace.size(), 8u);
  EXPECT_GE(s->ml_Name.size(), 5u);
  EXPECT_TRUE(s->md_GameFrasa.empty());
  h.step();
  ASSERT_EQ(s->md_GameFrasa.size(), 6u);
  for (int v = 0; v < 6; ++v) {
    auto name = C_Sound::name_of(static_cast<C_Sound::GameName>(v));
    SCOPED_TRACE(name);
    // An enumerator's value is also the index of its clip in ml_Frace, so reordering either one
    // pairs phrases with the wrong names.
    EXPECT_EQ(s->md_GameFrasa.at(name), s->ml_Frace[static_cast<std::size_t>(v)]);
  }
  // It stays for the whole launch.
  h.step_until([&] { return h.scene() == 1; }, 10);
  EXPECT_EQ(C_Sound::Instance, s);
}

TEST(C_Sound, PlayAtPointReturnsTheFullLengthAndPhrasesOverlap) {
  Harness h;
  h.start_at("Main");
  C_Sound* s = C_Sound::Instance;
  // Playback from starting up is dropped so that the counts below begin at zero.
  h.backend().clear_played();
  float len = s->f_PlayAudioAtPoint(3);
  EXPECT_GT(len, 0.1f);
  EXPECT_FLOAT_EQ(len, s->ml_Name[3]->length);
  s->f_PlayAudio(C_Sound::GameName::memories);
  s->f_PlayAudio(C_Sound::GameName::memories);
  EXPECT_EQ(h.times_played("names 3"), 1);
  // The second request doesn't replace the first: both are recorded.
  EXPECT_EQ(h.times_played("phrases 2"), 2);
  s->f_PlayName();
  EXPECT_EQ(h.times_played("name"), 1);
  EXPECT_TRUE(log::contains("play names 3 volume 1.00"));
}

TEST(C_Sound, AnIndexOutsideAListStopsTheCallerWithAnError) {
  Harness h;
  h.start_at("Main");
  // Index 5 is the first one past five names, and 13 the first past thirteen effects. Adding a
  // clip to either list means raising the number here.
  EXPECT_THROW(C_Sound::Instance->f_PlayAudioAtPoint(5), std::out_of_range);
  EXPECT_THROW(play_effect(13), std::out_of_range);
}

TEST(C_Sound, FewerPhraseClipsStopTheFillingAtTheFirstMissingOne) {
  Harness h;
  h.boot();
  // The list is cut before the first frame, because the dictionary is filled in that frame. Three
  // clips give three entries, and the lookup of a later name throws.
  C_Sound::Instance->ml_Frace.resize(3);
  h.step();
  EXPECT_EQ(C_Sound::Instance->md_GameFrasa.size(), 3u);
  EXPECT_THROW(C_Sound::Instance->f_PlayAudio(C_Sound::GameName::numbers), std::out_of_range);
}

TEST(C_Sound, ASecondSoundComponentTakesOverPlaybackAndBothLive) {
  Harness h;
  h.start_at("Main");
  C_Sound* first = C_Sound::Instance;
  C_Sound& second = create_object("Sound 2").add<C_Sound>();
  second.load_default_clips();
  // The newer component becomes the Instance as soon as it is added, before a frame has run.
  EXPECT_EQ(C_Sound::Instance, &second);
  h.step_seconds(0.1);
  h.game().load_scene(scenes::kFifteen);
  h.step();
  EXPECT_FALSE(first->destroyed());
  EXPECT_FALSE(second.destroyed());
}

TEST(C_Sound, AMissingClipIsSilentWithLengthZeroAndLogged) {
  Harness h;
  h.start_at("Main");
  ClipPtr c = assets::clip("sounds/none/missing.wav");
  // The clip is a real object even though its file is missing, so callers can read its length and
  // pass it on.
  EXPECT_FLOAT_EQ(c->length, 0);
  EXPECT_TRUE(log::contains_prefix("missing sound "));
  play_at_camera(c);
}
