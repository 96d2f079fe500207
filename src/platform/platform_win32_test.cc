// What only the Windows platform has: names in any script and of any
// length through the Unicode file calls, and streams inside files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

// The file system's own view of a UTF-8 name in `dir`.
fs::path native(const TempDir& dir, const std::string& utf8) {
  return fs::path(dir.path("")) / fs::u8path(utf8);
}

TEST(Win32PathsTest, NamesOutsideTheCodePageReachTheirOwnFile) {
  TempDir dir;
  // Each name, and the look-alike that the code page would make of it.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"na\xC3\xAFve.txt", "naive.txt"},
      {"yen\xC2\xA5o.txt", "yen"},
      {"\xED\x95\x9C\xEA\xB5\xAD.txt", ""},
      {"\xF0\x9F\x98\x80.txt", ""},
  };
  for (const auto& [name, twin] : names) {
    SCOPED_TRACE(name);
    const std::string path = dir.path("") + name;
    NewFile out;
    ASSERT_TRUE(out.create(path.c_str()));
    EXPECT_TRUE(out.write("k\r\n", 3));
    ASSERT_EQ(out.place(), NewFile::Placing::PLACED);
    EXPECT_TRUE(fs::exists(native(dir, name)));
    EXPECT_TRUE(pathExists(path.c_str()));
    InputFile in;
    ASSERT_TRUE(in.open(path.c_str()));
    EXPECT_EQ(in.size(), 3);
    if (!twin.empty()) {
      EXPECT_FALSE(fs::exists(native(dir, twin)));
    }
  }
}

TEST(Win32PathsTest, PathsLongerThan260Characters) {
  TempDir dir;
  std::string folder = dir.path("");
  for (int i = 0; i < 8; ++i) {
    folder += std::string(40, static_cast<char>('a' + i));
    ASSERT_TRUE(fs::create_directory(fs::u8path(folder)));
    folder += "\\";
  }
  for (const std::string& path : {folder + "out.txt", folder + "..\\out.txt",
                                  folder + "x/../forward.txt"}) {
    SCOPED_TRACE(path);
    ASSERT_GT(path.size(), 300u);
    NewFile out;
    ASSERT_TRUE(out.create(path.c_str()));
    EXPECT_TRUE(out.write("k\r\n", 3));
    ASSERT_EQ(out.place(), NewFile::Placing::PLACED);
    EXPECT_TRUE(pathExists(path.c_str()));
    InputFile in;
    EXPECT_TRUE(in.open(path.c_str()));
  }
}

TEST(Win32PathsTest, AStreamInsideAFileIsNeverCreated) {
  TempDir dir;
  dir.write("out.txt", "keep");
  for (const char* name : {"out.txt:s", "new.txt:s", "out.txt::$DATA"}) {
    SCOPED_TRACE(name);
    NewFile out;
    EXPECT_FALSE(out.create(dir.path(name).c_str()));
  }
  EXPECT_EQ(dir.read("out.txt"), "keep");
  EXPECT_EQ(dir.list(), std::vector<std::string>{"out.txt"});
}

}  // namespace
}  // namespace qarvel
