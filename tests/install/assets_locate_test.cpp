#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/platform/assets.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder standing for an install prefix, a portable folder or a build tree.
class Locate : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mq-locate-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    top = pattern;
  }
  void TearDown() override { fs::remove_all(top); }

  fs::path program(const fs::path& relative) {
    fs::create_directories((top / relative).parent_path());
    std::ofstream(top / relative) << "";
    return top / relative;
  }
  fs::path assets(const fs::path& relative) {
    fs::create_directories(top / relative / "sounds");
    return top / relative;
  }

  fs::path top;
};

}  // namespace

TEST_F(Locate, FindsTheInstalledShareFolderFromTheProgramsOwnFolder) {
  fs::path exe = program("usr/libexec/mindquarry/mindquarry");
  fs::path share = assets("usr/share/mindquarry");
  EXPECT_EQ(engine::assets::locate(exe), share);
  // Through a relative name too, as when started as ./mindquarry.
  fs::path here = fs::current_path();
  fs::current_path(top / "usr");
  EXPECT_EQ(engine::assets::locate("libexec/mindquarry/mindquarry"), share);
  fs::current_path(here);
}

TEST_F(Locate, AnAssetsFolderBesideTheProgramComesFirst) {
  fs::path exe = program("game/mindquarry");
  fs::path beside = assets("game/assets");
  assets("share/mindquarry");
  EXPECT_EQ(engine::assets::locate(exe), beside);
}

TEST_F(Locate, ALinkToTheProgramLeadsToTheRealInstall) {
  fs::path exe = program("opt/mq/libexec/mindquarry/mindquarry");
  fs::path share = assets("opt/mq/share/mindquarry");
  fs::create_directories(top / "usr/games");
  fs::create_symlink(exe, top / "usr/games/mindquarry");
  EXPECT_EQ(engine::assets::locate(top / "usr/games/mindquarry"), share);
}

TEST_F(Locate, WithoutAnyAssetsNearbyTheBuiltInFolderStays) {
  // A share/mindquarry without its sounds is not taken for the assets.
  fs::create_directories(top / "share/mindquarry/sprites");
  EXPECT_EQ(engine::assets::locate(program("libexec/mindquarry/mindquarry")), engine::assets::root());
}

TEST_F(Locate, ABareNameIsTheRunningProgramNotAFileInTheCurrentFolder) {
  // Found on PATH, argv[0] is just the name; here the running program is this test binary,
  // which has no assets beside it, while the current folder does.
  program("bin/mindquarry");
  assets("bin/assets");
  assets("share/mindquarry");
  fs::path here = fs::current_path();
  fs::current_path(top / "bin");
  fs::path found = engine::assets::locate("mindquarry");
  fs::current_path(here);
  EXPECT_EQ(found, engine::assets::root());
}
