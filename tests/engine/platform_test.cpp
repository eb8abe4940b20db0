/*
 * Checks the small services between the game and the machine: which addresses may be opened and in
 * what form, the language code, the clock, random numbers, curves and the length of a sound file.
 * Plain tests call the code directly. The EngineTest cases go through a whole game, where open_url
 * filters the address, turns a store link into a web page off the phone, and hands the result to a
 * backend that records it. Random numbers come from one shared generator, so a run is seeded
 * before it is compared.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/wav_info.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/device.h"
#include "engine/render/animation_curve.h"
#include "tests/engine/engine_fixture.h"

using namespace engine;

TEST(Device, OnlyTheStoreAndWebSchemesAreOpened) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // An allowed scheme is not enough: https needs something after it, and a space or line break
  // refuses the whole address.
  for (auto c :
       {Case{"market://details?id=com.vorlinde.memory", true}, Case{"itms-apps://itunes.apple.com/app/id1", true},
        Case{"https://example.org/games", true}, Case{"http://example.org", false}, Case{"file:///etc/passwd", false},
        Case{"javascript:alert(1)", false}, Case{"https://", false}, Case{"https://example.org/x y", false},
        Case{"https://example.org/\n--flag", false}, Case{"", false}}) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(url_allowed(c.url), c.allowed);
  }
}

TEST(Device, LanguageCodeComesFromTheLocale) {
  // The part before _ or - is kept and put in lower case, so de_DE.UTF-8 gives de and EN gives en.
  for (auto [locale, code] : std::vector<std::pair<std::string, std::string>>{
           {"de_DE.UTF-8", "de"}, {"pt-BR", "pt"}, {"EN", "en"}, {"C", ""}, {"POSIX", ""}, {"", ""}}) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(language_code(locale), code);
  }
}

TEST_F(EngineTest, RefusedAddressesAreLoggedAndNeverReachTheHost) {
  make([] {});
  EXPECT_FALSE(game->device().open_url("file:///etc/passwd"));
  EXPECT_TRUE(game->device().open_url("https://example.org"));
  EXPECT_EQ(backend.opened_urls(), std::vector<std::string>{"https://example.org"});
  EXPECT_TRUE(log::contains(
      "refused to open address \"file:///etc/passwd\": only market:, itms-apps: and https: addresses are opened"));
}

TEST(Time, DeltaIsCappedAndTheFixedStepWins) {
  Time t;
  t.advance(0.5f);
  EXPECT_FLOAT_EQ(t.delta(), Time::kMaxDelta);
  t.set_fixed_step(1.0f / 60);
  t.advance(0.3f);
  EXPECT_FLOAT_EQ(t.delta(), 1.0f / 60);
  // The clock adds up the deltas handed out, not the time passed in: the capped 0.1 plus one step
  // of 1/60, not 0.5 plus 0.3.
  EXPECT_NEAR(t.now(), 0.1 + 1.0 / 60, 1e-6);
}

TEST(Random, RangesKeepTheirBoundsAndASeedRepeatsARun) {
  random::seed(42);
  std::vector<int> first;
  for (int i = 0; i < 10; ++i) first.push_back(random::range(0, 1000));
  bool saw_low = false, saw_high = false;
  for (int i = 0; i < 2000; ++i) {
    int v = random::range(3, 7);
    // Whole-number ranges leave out the upper bound, so 3 to 7 gives 3, 4, 5 or 6; the float check
    // below lets both bounds through.
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    saw_low |= v == 3;
    saw_high |= v == 6;
    float f = random::range(0.5f, 1.5f);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 1.5f);
  }
  EXPECT_TRUE(saw_low && saw_high);
  EXPECT_EQ(random::range(5, 5), 5);
  random::seed(42);
  for (int v : first) EXPECT_EQ(random::range(0, 1000), v);
  random::seed(42);
  random::ClockRandom a;
  random::seed(42);
  random::ClockRandom b;
  // Both were built before either is asked, so they agree because the start state is taken when
  // built, not at the draw.
  EXPECT_EQ(a.next(0, 1000000), b.next(0, 1000000));
}

TEST(AnimationCurve, HoldsEndsAndPassesThroughKeys) {
  AnimationCurve c{{0, 0, 0, 0}, {1, 1, 0, 0}};
  EXPECT_FLOAT_EQ(c.evaluate(-1), 0);
  EXPECT_FLOAT_EQ(c.evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(c.evaluate(2), 1);
  EXPECT_FLOAT_EQ(AnimationCurve::linear(0, 0, 2, 1).evaluate(0.5f), 0.25f);
  EXPECT_FLOAT_EQ(AnimationCurve{}.evaluate(0.3f), 0);
}

TEST(WavInfo, LengthComesFromTheHeader) {
  auto file = std::filesystem::temp_directory_path() / "mq-wav-test.wav";
  {
    std::ofstream f(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t data = 22050 * 2 / 2;  // half a second, 16-bit mono
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte start: 4 for WAVE, 24 for the format chunk and 8 for
    // the data header make 36, plus the samples.
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    std::string zeros(data, '\0');
    f.write(zeros.data(), data);
  }
  auto info = read_wav_info(file);
  ASSERT_TRUE(info);
  EXPECT_NEAR(info->seconds, 0.5f, 1e-4);
  EXPECT_FALSE(read_wav_info(file.string() + ".missing"));
  std::filesystem::remove(file);
}

// A search link also gains &c=apps, while an itms-apps link changes only its scheme and a web
// address stays as it is.
TEST(Device, StoreAddressesBecomeTheStoresWebPages) {
  for (auto [url, web] : std::vector<std::pair<std::string, std::string>>{
           {"market://details?id=com.vorlinde.memory",
            "https://play.google.com/store/apps/details?id=com.vorlinde.memory"},
           {"market://search?q=pub:Vorlinde+Games", "https://play.google.com/store/search?q=pub:Vorlinde+Games&c=apps"},
           {"itms-apps://apps.apple.com/app/mindquarry", "https://apps.apple.com/app/mindquarry"},
           {"https://example.org/games", "https://example.org/games"}}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(store_web_address(url), web);
  }
}

TEST_F(EngineTest, OnTheDesktopAStoreLinkOpensItsWebPage) {
  make([] {});
  // The web page expected below belongs to the desktop case, so the test stops here on a phone.
  ASSERT_FALSE(game->device().on_phone());
  EXPECT_TRUE(game->device().open_url("market://details?id=com.vorlinde.memory"));
  // The game's own record keeps the address it asked for; the host gets the web page.
  EXPECT_EQ(game->device().opened_urls().back(), "market://details?id=com.vorlinde.memory");
  EXPECT_EQ(backend.opened_urls().back(), "https://play.google.com/store/apps/details?id=com.vorlinde.memory");
}
