// Damaged and missing asset files: each is named in the log and the game goes on, either
// without the sound or picture, or back in the menu when the game cannot be played without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/platform/assets.h"
#include "shell/scenes.h"
#include "tests/support/harness.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

void write_u32(const fs::path& file, std::streamoff at, std::uint32_t v) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  f.seekp(at);
  f.write(reinterpret_cast<char*>(b), 4);
}

// Where the "data" chunk's size field sits in a WAV file.
std::streamoff data_size_at(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  return static_cast<std::streamoff>(bytes.find("data") + 4);
}

void garbage(const fs::path& file) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < 3000; ++i) f.put(static_cast<char>((i * 131 + 7) & 0xff));
}

void truncate(const fs::path& file, std::uintmax_t size) { fs::resize_file(file, size); }

// The game's assets copied to a scratch folder, damaged there, and used in place of the real ones.
class DamagedAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = assets::root();
    copy_ = fs::temp_directory_path() / ("mq_assets_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(copy_);
    fs::copy(original_, copy_, fs::copy_options::recursive);
    assets::clear_cache();
    assets::set_root(copy_);
  }
  void TearDown() override {
    assets::clear_cache();
    assets::set_root(original_);
    fs::remove_all(copy_);
  }
  fs::path file(const std::string& relative) const { return copy_ / relative; }

  fs::path original_, copy_;
};

using Locate = std::function<fs::path(const std::string&)>;

struct Row {
  const char* what;
  std::function<void(const Locate&)> damage;
  const char* scene;  // where the player starts
  std::string log;    // the error the log must hold (a line's start: it carries a path)
  int scene_after;    // the scene the player is in two seconds after touching Start
};

TEST_F(DamagedAssets, EachIsLoggedByNameAndThePlayerIsNotStuck) {
  const std::string name0 = (copy_ / "sounds/names/name_00.wav").string();
  const std::string numbers = (copy_ / "Resources/Numbers").string();
  const std::vector<Row> rows = {
      // The menu waits for the chosen game's spoken name before it opens the game.
      {"lying WAV header",
       [](const Locate& f) {
         write_u32(f("sounds/names/name_00.wav"), data_size_at(f("sounds/names/name_00.wav")), 0xFFFFFFF0u);
       },
       "Main", "damaged sound " + name0 + ": its header claims 4294967280 bytes of data but the file holds only",
       scenes::kPair},
      {"garbage WAV", [](const Locate& f) { garbage(f("sounds/names/name_00.wav")); }, "Main",
       "damaged sound " + name0 + ": not a WAV file; it will be silent", scenes::kPair},
      {"truncated WAV", [](const Locate& f) { truncate(f("sounds/names/name_00.wav"), 100); }, "Main",
       "damaged sound " + name0 + ": its header claims", scenes::kPair},
      {"truncated PNG of a number", [](const Locate& f) { truncate(f("Resources/Numbers/05.png"), 16); }, "15",
       "number puzzle: missing pictures in " + numbers + ": 05.png; back to the menu", scenes::kMenu},
      {"missing number pictures",
       [](const Locate& f) {
         fs::remove(f("Resources/Numbers/01.png"));
         fs::remove(f("Resources/Numbers/16.png"));
       },
       "15", "number puzzle: missing pictures in " + numbers + ": 01.png, 16.png; back to the menu", scenes::kMenu},
      {"missing Resources folder", [](const Locate& f) { fs::remove_all(f("Resources")); }, "15",
       "missing resource folder " + numbers + ": No such file or directory", scenes::kMenu},
      {"missing puzzle picture", [](const Locate& f) { fs::remove(f("sprites/fifteen/picture.png")); }, "Picture",
       "picture puzzle: missing picture sprites/fifteen/picture.png; back to the menu", scenes::kMenu},
      {"truncated puzzle picture", [](const Locate& f) { truncate(f("sprites/fifteen/picture.png"), 10); }, "Picture",
       "picture puzzle: missing picture sprites/fifteen/picture.png; back to the menu", scenes::kMenu},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(copy_);
    fs::copy(original_, copy_, fs::copy_options::recursive);
    assets::clear_cache();
    row.damage([this](const std::string& r) { return file(r); });
    Harness h;
    h.start_at(row.scene);
    h.step();
    // The menu's opening must end before Start takes a touch; a game's Start takes it at once.
    if (std::string(row.scene) == "Main") h.step_seconds(4);
    // The picture puzzle cuts its picture as it opens; the others wait for Start.
    if (std::string(row.scene) != "Picture") {
      EXPECT_TRUE(h.click("Start"));
    }
    h.step_seconds(2);
    EXPECT_TRUE(log::contains_prefix(row.log)) << "no log line starting " << row.log;
    EXPECT_EQ(h.scene(), row.scene_after);
    EXPECT_FALSE(log::contains_fragment("_M_range_check"));
    EXPECT_FALSE(log::contains_fragment("Value cannot be null"));
  }
}

TEST_F(DamagedAssets, ALyingHeaderGivesASilentClipOfLengthZero) {
  const fs::path wav = file("sounds/blick.wav");
  Harness h;
  ClipPtr good = assets::clip("sounds/blick.wav");
  ASSERT_GT(good->length, 0.01f);
  assets::clear_cache();
  write_u32(wav, data_size_at(wav), 0xFFFFFFFFu);
  ClipPtr lying = assets::clip("sounds/blick.wav");
  EXPECT_EQ(lying->length, 0);
  EXPECT_FALSE(lying->native);
}

}  // namespace
