#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::TempDir;

TEST(NewFileTest, NeverTakesOverWhatExists) {
  // Whatever appears at the path between the check and the creation is
  // left as it is.
  TempDir dir;
  dir.Write("file.txt", "keep");
  ASSERT_EQ(mkdir(dir.Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink(dir.Path("target.txt").c_str(), dir.Path("link").c_str()), 0);
  for (const char* name : {"file.txt", "folder", "link"}) {
    SCOPED_TRACE(name);
    NewFile file;
    EXPECT_FALSE(file.Create(dir.Path(name).c_str()));
  }
  EXPECT_EQ(dir.Read("file.txt"), "keep");
  EXPECT_FALSE(PathExists(dir.Path("target.txt").c_str()));
}

TEST(NewFileTest, WritesAndRemoves) {
  TempDir dir;
  std::string path = dir.Path("new.txt");
  NewFile out;
  ASSERT_TRUE(out.Create(path.c_str()));
  EXPECT_TRUE(out.Write("ab\r\n", 4));
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(dir.Read("new.txt"), "ab\r\n");
  EXPECT_TRUE(RemoveFile(path.c_str()));
  EXPECT_FALSE(PathExists(path.c_str()));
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

TEST(InputFileTest, OpensRegularFilesOnly) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  // A FIFO with no writer is refused at once, not waited for.
  for (std::string path : {dir.Path("missing.txt"), dir.Path(""),
                           dir.Path("fifo"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    InputFile file;
    EXPECT_FALSE(file.Open(path.c_str()));
  }
}

TEST(InputFileTest, AFileCutShortReadsShortNeverFaults) {
  TempDir dir;
  std::string path = dir.Write("in.txt", std::string(1 << 20, 'x'));
  InputFile file;
  ASSERT_TRUE(file.Open(path.c_str()));
  ASSERT_EQ(truncate(path.c_str(), 1000), 0);
  std::vector<char> buffer(1 << 20);
  EXPECT_EQ(file.ReadAt(0, buffer.data(), buffer.size()), 1000);
  EXPECT_EQ(file.ReadAt(4096, buffer.data(), 100), 0);
  EXPECT_EQ(file.Size(), 1000);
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
