// What only the POSIX platform has: symbolic links, FIFOs, devices, files
// cut short under an open descriptor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::TempDir;

TEST(PosixNewFileTest, NeverWritesThroughALink) {
  TempDir dir;
  ASSERT_EQ(symlink(dir.path("target.txt").c_str(), dir.path("link").c_str()), 0);
  EXPECT_TRUE(pathExists(dir.path("link").c_str()));
  NewFile out;
  ASSERT_TRUE(out.create(dir.path("link").c_str()));
  EXPECT_TRUE(out.write("x", 1));
  EXPECT_EQ(out.place(), NewFile::Placing::PATH_TAKEN);
  EXPECT_FALSE(pathExists(dir.path("target.txt").c_str()));
  EXPECT_EQ(dir.list(), std::vector<std::string>{"link"});
}

TEST(PosixInputFileTest, OpensRegularFilesOnly) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
  // A FIFO with no writer is refused at once, not waited for.
  for (const std::string& path : {dir.path("fifo"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    InputFile file;
    EXPECT_FALSE(file.open(path.c_str()));
  }
}

TEST(PosixInputFileTest, AFileCutShortReadsShortNeverFaults) {
  TempDir dir;
  std::string path = dir.write("in.txt", std::string(1 << 20, 'x'));
  InputFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  ASSERT_EQ(truncate(path.c_str(), 1000), 0);
  std::vector<char> buffer(1 << 20);
  EXPECT_EQ(file.readAt(0, buffer.data(), buffer.size()), 1000);
  EXPECT_EQ(file.readAt(4096, buffer.data(), 100), 0);
  EXPECT_EQ(file.size(), 1000);
}

}  // namespace
}  // namespace qarvel
