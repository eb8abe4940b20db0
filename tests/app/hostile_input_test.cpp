// Bad flags and bad scripts: each is a clear error whose echo of the input stays short
// and printable, however long or binary that input is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/script.h"

namespace {

// The loop variable is unsigned so that bytes from 0x80 up compare as large and not as negative
// numbers. Tabs and line breaks fail too, so a passing message is a single line.
bool printable_ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c >= 0x7f) return false;
  return true;
}

struct FlagRow {
  std::vector<std::string> args;
  std::string error;  // the message, or empty when the flags are fine
};

TEST(BadFlags, EachIsAClearError) {
  // 5 MiB is 5242880 bytes. With the "x" in front the value has 5242881, the size the shortened
  // message must report.
  const std::string long_value(5 * 1024 * 1024, '7');
  // "1e309" is beyond the range of a double and is refused just like "inf". Control bytes and
  // bytes above ASCII come back as \x escapes, in values and in option names. An empty value is an
  // error for some flags but fine for --lang.
  const std::vector<FlagRow> rows = {
      {{"--script", ""}, "--script needs a value, not an empty one"},
      {{"--scene", ""}, "--scene needs a value, not an empty one"},
      {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
      {{"--quit-after", "inf"}, "--quit-after needs seconds, not inf"},
      {{"--quit-after", "1e309"}, "--quit-after needs seconds, not 1e309"},
      {{"--quit-after", "nan"}, "--quit-after needs seconds, not nan"},
      {{"--quit-after", "-1"}, "--quit-after needs seconds, not -1"},
      {{"--seed", "\x1b[2J\x01"}, "--seed needs a whole number, not \\x1b[2J\\x01"},
      {{"--\xff\xfe"}, "unknown option --\\xff\\xfe"},
      {{"--script"}, "--script needs a value"},
      // Good values stay good.
      {{"--quit-after", "1.5", "--script", "s.txt", "--scene", "Main", "--data-dir", "d"}, ""},
      {{"--lang", ""}, ""},
  };
  for (const FlagRow& row : rows) {
    ParseResult r = parse_command_line(row.args);
    EXPECT_EQ(r.error, row.error) << row.args[0];
  }
  ParseResult huge = parse_command_line({"--seed", "x" + long_value});
  EXPECT_LT(huge.error.size(), 200u);
  EXPECT_NE(huge.error.find("(5242881 bytes)"), std::string::npos) << huge.error;
}

TEST(BadFlags, GoodQuitAfterIsKept) {
  ParseResult r = parse_command_line({"--quit-after", "2.5"});
  ASSERT_EQ(r.error, "");
  // quit_after is an optional; it is read only after the parse is known to have succeeded.
  EXPECT_DOUBLE_EQ(*r.options.quit_after, 2.5);
}

TEST(Shown, CutsAndEscapes) {
  EXPECT_EQ(shown("at 1 tap 2 3"), "at 1 tap 2 3");
  // The length 6 is given because the NUL would otherwise end the string after "a".
  EXPECT_EQ(shown(std::string("a\0b\tc\n", 6)), "a\\x00b\\x09c\\x0a");
  EXPECT_EQ(shown("\xc3\xa9"), "\\xc3\\xa9");
  // The limit counts bytes of the input, and the number in the note is the full size before the
  // cut.
  EXPECT_EQ(shown(std::string(100, 'x'), 10), std::string(10, 'x') + "... (100 bytes)");
}

class BadScripts : public ::testing::Test {
 protected:
  // Set when the fixture object is built, which happens anew for each test, so the test's own name
  // is part of the folder and tests do not share files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("mq_hostile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps the bytes as given.
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
};

TEST_F(BadScripts, EachIsAClearShortError) {
  struct Row {
    std::filesystem::path file;
    std::string starts;  // how the message begins
  };
  std::string garbage;
  // The step 37 is odd, so each run of 256 bytes holds every byte value once, line breaks and NUL
  // included.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + 11) & 0xff);
  // The files are written while this table is built. /dev/zero never ends, so the limit has to
  // stop the reading itself. "big" is one byte over the limit, while "long_line" with its 900 KiB
  // stays under it and reaches the parser, whose message must still be short.
  const std::vector<Row> rows = {
      {dir, "script " + dir.string() + " is a directory, not a file"},
      {dir / "absent", "cannot read script " + (dir / "absent").string() + ": No such file or directory"},
      {"/dev/zero", "script /dev/zero is larger than 1024 KiB"},
      {write("big", std::string(kMaxScriptBytes + 1, '#')), "script " + (dir / "big").string() + " is larger"},
      {write("long_line", "at 1 tap 1 " + std::string(900 * 1024, '9') + "\n"), "script line 1: cannot read"},
      {write("garbage", garbage), "script line 1: expected \"at SECONDS ACTION\""},
      {write("word", "at 1 dance\n"), "script line 1: cannot read \"at 1 dance\""},
      {write("second", "at 1 back\nat x back\n"), "script line 2: expected"},
  };
  for (const Row& row : rows) {
    ScriptParse r = load_script(row.file);
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // message begins. The printed part is cut in case the message is huge.
    EXPECT_EQ(r.error.rfind(row.starts, 0), 0u) << r.error.substr(0, 300);
    EXPECT_LT(r.error.size(), 250u) << row.file;
    EXPECT_TRUE(printable_ascii(r.error)) << row.file;
    // One bad line voids the whole script: in "second" the valid first line is not kept either.
    EXPECT_TRUE(r.steps.empty()) << row.file;
  }
}

TEST_F(BadScripts, AGoodScriptIsRead) {
  // The file lists second 2 before second 1, but the steps come out ordered by time, so the tap is
  // first. A negative coordinate is accepted and the text after "#" is ignored.
  ScriptParse r = load_script(write("good", "at 2 back\nat 1 tap 0.5 -1 # first\n"));
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.steps.size(), 2u);
  EXPECT_EQ(r.steps[0].kind, ScriptStep::Kind::Tap);
  EXPECT_EQ(r.steps[1].kind, ScriptStep::Kind::Back);
}

}  // namespace
