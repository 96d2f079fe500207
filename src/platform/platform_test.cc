#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::TempDir;

TEST(CreateNewFileTest, NeverTakesOverWhatExists) {
  // Whatever appears at the path between the check and the creation is
  // left as it is.
  TempDir dir;
  dir.Write("file.txt", "keep");
  ASSERT_EQ(mkdir(dir.Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink(dir.Path("target.txt").c_str(), dir.Path("link").c_str()), 0);
  for (const char* name : {"file.txt", "folder", "link"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CreateNewFile(dir.Path(name).c_str()), nullptr);
  }
  EXPECT_EQ(dir.Read("file.txt"), "keep");
  EXPECT_FALSE(PathExists(dir.Path("target.txt").c_str()));
}

TEST(CreateNewFileTest, WritesAndRemoves) {
  TempDir dir;
  std::string path = dir.Path("new.txt");
  auto out = CreateNewFile(path.c_str());
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Write("ab\r\n", 4));
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(dir.Read("new.txt"), "ab\r\n");
  EXPECT_TRUE(RemoveFile(path.c_str()));
  EXPECT_FALSE(PathExists(path.c_str()));
}

TEST(RawInputFileTest, ReadsAtAnyOffset) {
  TempDir dir;
  for (const std::string& content : {std::string(), std::string("0123456789")}) {
    auto file = OpenRawInputFile(dir.Write("in.txt", content).c_str());
    ASSERT_NE(file, nullptr);
    char scratch[16];
    std::string_view got;
    ASSERT_TRUE(file->ReadAt(3, 4, scratch, &got));
    EXPECT_EQ(got, content.empty() ? "" : "3456");
    ASSERT_TRUE(file->ReadAt(8, 16, scratch, &got));
    EXPECT_EQ(got, content.empty() ? "" : "89");
    ASSERT_TRUE(file->ReadAt(100, 16, scratch, &got));
    EXPECT_EQ(got, "");
  }
}

}  // namespace
}  // namespace qarvel
