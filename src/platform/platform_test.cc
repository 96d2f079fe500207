// What every platform must do alike. platform_posix_test.cc and
// platform_win32_test.cc hold what only one of them has.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::TempDir;

TEST(NewFileTest, AppearsAtItsPathOnlyWhenPlaced) {
  TempDir dir;
  const std::string path = dir.Path("new.txt");
  NewFile out;
  ASSERT_TRUE(out.Create(path.c_str()));
  EXPECT_TRUE(out.Write("ab\r\n", 4));
  EXPECT_FALSE(PathExists(path.c_str()));
  EXPECT_EQ(out.Place(), NewFile::Placing::kPlaced);
  EXPECT_EQ(dir.Read("new.txt"), "ab\r\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"new.txt"});
}

TEST(NewFileTest, NeverTakesThePlaceOfWhatAppearedMeanwhile) {
  // Whatever appears at the path between the check and the placing is left
  // as it is, and the run's file is gone.
  TempDir dir;
  for (const char* intruder : {"file.txt", "folder"}) {
    SCOPED_TRACE(intruder);
    NewFile out;
    ASSERT_TRUE(out.Create(dir.Path(intruder).c_str()));
    EXPECT_TRUE(out.Write("new", 3));
    if (std::string(intruder) == "folder") {
      std::filesystem::create_directory(dir.Path(intruder));
    } else {
      dir.Write(intruder, "keep");
    }
    EXPECT_EQ(out.Place(), NewFile::Placing::kPathTaken);
  }
  EXPECT_EQ(dir.Read("file.txt"), "keep");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"file.txt", "folder"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("folder")));
}

TEST(NewFileTest, DiscardedOrUnplacedLeavesNothing) {
  TempDir dir;
  {
    NewFile out;
    ASSERT_TRUE(out.Create(dir.Path("a.txt").c_str()));
    EXPECT_TRUE(out.Write("x", 1));
    out.Discard();
  }
  {
    NewFile out;  // dropped without a word
    ASSERT_TRUE(out.Create(dir.Path("b.txt").c_str()));
    EXPECT_TRUE(out.Write("x", 1));
  }
  EXPECT_TRUE(dir.List().empty());
}

TEST(NewFileTest, RefusedWhereNoFileCanBeMade) {
  TempDir dir;
  dir.Write("file.txt", "keep");
  for (const std::string& path : {dir.Path("no/such/out.txt"), dir.Path("file.txt/out.txt"),
                                  dir.Path("") , std::string()}) {
    SCOPED_TRACE(path);
    NewFile out;
    EXPECT_FALSE(out.Create(path.c_str()));
  }
  EXPECT_EQ(dir.List(), std::vector<std::string>{"file.txt"});
}

TEST(PathExistsTest, AnythingAtThePathCounts) {
  TempDir dir;
  dir.Write("file.txt", "");
  std::filesystem::create_directory(dir.Path("folder"));
  EXPECT_TRUE(PathExists(dir.Path("file.txt").c_str()));
  EXPECT_TRUE(PathExists(dir.Path("folder").c_str()));
  EXPECT_FALSE(PathExists(dir.Path("missing.txt").c_str()));
  EXPECT_FALSE(PathExists(dir.Path("no/such/file.txt").c_str()));
}

TEST(InputFileTest, ReadsAtAnyOffset) {
  TempDir dir;
  for (const std::string& content : {std::string(), std::string("0123456789")}) {
    InputFile file;
    ASSERT_TRUE(file.Open(dir.Write("in.txt", content).c_str()));
    EXPECT_EQ(file.Size(), static_cast<int64_t>(content.size()));
    char buffer[16];
    EXPECT_EQ(std::string(buffer, file.ReadAt(3, buffer, 4)),
              content.empty() ? "" : "3456");
    EXPECT_EQ(std::string(buffer, file.ReadAt(8, buffer, 16)),
              content.empty() ? "" : "89");
    EXPECT_EQ(file.ReadAt(100, buffer, 16), 0);
  }
}

TEST(InputFileTest, OpensFilesOnly) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("folder"));
  for (const std::string& path : {dir.Path("missing.txt"), dir.Path("folder"), std::string()}) {
    SCOPED_TRACE(path);
    InputFile file;
    EXPECT_FALSE(file.Open(path.c_str()));
  }
}

TEST(BufferTest, HoldsWhatIsWritten) {
  const size_t size = size_t{5} << 20;
  char* buffer = AllocateBuffer(size);
  ASSERT_NE(buffer, nullptr);
  buffer[0] = 'a';
  buffer[size - 1] = 'z';
  EXPECT_EQ(buffer[0] + buffer[size - 1], 'a' + 'z');
  FreeBuffer(buffer, size);
}

}  // namespace
}  // namespace qarvel
