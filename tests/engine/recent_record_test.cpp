// A long run keeps only a bounded recent record of clips played and addresses opened.
#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

using namespace engine;

TEST_F(EngineTest, ClipsAndAddressesKeepTheMostRecentOnlyAndCountThemAll) {
  make([] {});
  const std::size_t kept = HeadlessBackend::kRecordKept;
  // More than three times the limit, so old entries must have been dropped again and again; the
  // extra 5 keeps n off a multiple of it.
  const std::size_t n = kept * 3 + 5;
  AudioClip clip;
  for (std::size_t i = 0; i < n; ++i) {
    // The same clip is renamed on each pass, so the record must hold the name as it was when
    // played.
    clip.name = "clip " + std::to_string(i);
    backend.play_clip(clip, 1);
    game->device().open_url("https://example.org/" + std::to_string(i));
  }
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t limit;
    std::string first, last;
  } cases[] = {
      {"clips", backend.played().size(), kept, backend.played().front().name, backend.played().back().name},
      {"backend addresses", backend.opened_urls().size(), kept, backend.opened_urls().front(),
       backend.opened_urls().back()},
      {"device addresses", game->device().opened_urls().size(), 256, game->device().opened_urls().front(),
       game->device().opened_urls().back()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.size, c.limit);
    // The newest entries stay, oldest first.
    EXPECT_NE(c.last.find(std::to_string(n - 1)), std::string::npos) << c.last;
    // Entries are numbered from 0 to n - 1, so the oldest kept is n - limit: with 773 made and 256
    // kept, 517 up to 772.
    EXPECT_NE(c.first.find(std::to_string(n - c.limit)), std::string::npos) << c.first;
  }
  EXPECT_EQ(backend.clips_played_total(), n);
  backend.clear_played();
  EXPECT_TRUE(backend.played().empty());
}
