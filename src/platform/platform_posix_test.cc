// What only the POSIX platform has: symbolic links, FIFOs, devices, files
// cut short under an open descriptor, unnamed files, processes ended by a
// signal, resource limits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

TEST(PosixFolderOfTest, TheFolderOfAFileOrNone) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"out.txt", "."}, {"/out.txt", "/"}, {"a/b/out.txt", "a/b"},
      {"/a/out.txt", "/a"}, {"a/", ""}, {"", ""},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(folderOf(path.c_str()), folder) << path;
}

// Runs `child` in a process of its own; returns how it ended (waitpid).
template <typename Child>
int inChildProcess(Child child, int* ready = nullptr) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    _exit(child(pipeEnds[1]));
  }
  ::close(pipeEnds[1]);
  if (ready != nullptr) {
    char byte;
    *ready = read(pipeEnds[0], &byte, 1) == 1;
    kill(pid, SIGKILL);
  }
  ::close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(PosixTemporaryFileTest, NamelessWhileOpenNothingLeftWhenKilled) {
  TempDir dir;
  int ready = 0;
  const int status = inChildProcess(
      [&](int readyFd) {
        TemporaryFile file;
        const std::string data(1 << 20, 'x');
        if (!file.create(dir.path("").c_str()) || !file.append(data.data(), data.size()) ||
            !dir.list().empty()) {
          return 1;
        }
        if (write(readyFd, "r", 1) != 1) return 1;
        pause();
        return 0;
      },
      &ready);
  EXPECT_TRUE(ready);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(dir.list().empty());
}

TEST(PosixTemporaryFileTest, AppendFailsPastTheFileSizeLimit) {
  TempDir dir;
  const int status = inChildProcess([&](int) {
    prepareProcess();  // the limit's signal would end the process
    const rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    TemporaryFile file;
    const std::string data(4096, 'x');
    if (!file.create(dir.path("").c_str())) return 3;
    if (!file.append(data.data(), data.size())) return 4;
    return file.append("y", 1) ? 5 : 0;
  });
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(dir.list().empty());
}

}  // namespace
}  // namespace qarvel
