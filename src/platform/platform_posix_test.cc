// What only the POSIX platform has: symbolic links, FIFOs, devices, files
// cut short under an open descriptor, unnamed files, processes ended by a
// signal, resource limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_calls.h"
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

// Name removers for a file system without unnamed files: one that works,
// one that refuses while the file is open (a network share), one that
// always refuses.
int removalsRefused = 0;  // by refusedWhileOpen, since the test began
int removesName(const char* path) { return unlink(path); }
int refusedWhileOpen(const char* path) {
  if (removalsRefused++ == 0) {
    errno = EBUSY;
    return -1;
  }
  return unlink(path);
}
int alwaysRefused(const char* /*path*/) {
  errno = EACCES;
  return -1;
}

TEST(PosixTemporaryFileTest, WithoutUnnamedFilesTheNameGoesOrTheFailureIsTold) {
  struct Case {
    const char* name;
    int (*removeName)(const char*);
    bool created;
    SystemFailure::Kind reason;
    size_t left;  // files left in the folder once the file is closed
  };
  const Case cases[] = {
      {"the name goes at once", removesName, true, SystemFailure::Kind::NONE, 0},
      {"the name goes once the file is closed", refusedWhileOpen, false,
       SystemFailure::Kind::IN_USE, 0},
      // Nothing more can be done: the failure is told, and the empty file
      // is the one thing left.
      {"the name never goes", alwaysRefused, false, SystemFailure::Kind::ACCESS_DENIED, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    removalsRefused = 0;
    posixCalls() = {false, c.removeName};
    noteSystemFailure({});
    {
      TemporaryFile file;
      EXPECT_EQ(file.create(dir.path("").c_str()), c.created);
      EXPECT_EQ(lastSystemFailure().kind, c.reason);
      if (c.created) {
        EXPECT_TRUE(file.append("abc", 3));
        EXPECT_TRUE(dir.list().empty());
      }
    }
    posixCalls() = {};
    EXPECT_EQ(dir.list().size(), c.left);
  }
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
    if (file.append("y", 1)) return 5;
    return lastSystemFailure().kind == SystemFailure::Kind::TOO_LARGE ? 0 : 6;
  });
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(dir.list().empty());
}

TEST(PosixMemoryFactsTest, TheRoomBelowEachLimit) {
  // Each limit set a little above what the process takes now: the room is
  // at most that little, and more than nothing.
  const uint64_t before = memoryFacts().addressSpaceRoom;
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    SCOPED_TRACE(resource);
    const int status = inChildProcess([&](int) {
      // Big enough for this test; the process's data now is well below it.
      constexpr uint64_t kMargin = uint64_t{64} << 20;
      rlimit limit;
      if (getrlimit(resource, &limit) != 0) return 2;
      const uint64_t room = memoryFacts().addressSpaceRoom;
      // What the process takes now, as the limit counts it.
      std::string key = resource == RLIMIT_AS ? "VmSize:" : "VmData:";
      FILE* in = fopen("/proc/self/status", "r");
      if (in == nullptr) return 3;
      char line[256];
      unsigned long long kilobytes = 0;
      while (fgets(line, sizeof line, in) != nullptr) {
        if (std::string(line).rfind(key, 0) == 0) sscanf(line + key.size(), "%llu", &kilobytes);
      }
      fclose(in);
      limit.rlim_cur = static_cast<rlim_t>(kilobytes * 1024 + kMargin);
      if (setrlimit(resource, &limit) != 0) return 4;
      const uint64_t limited = memoryFacts().addressSpaceRoom;
      if (limited > kMargin || limited < kMargin / 2 || limited > room) return 5;
      return 0;
    });
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // Unlimited, the room is the user address space's.
  rlimit as, data;
  if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur == RLIM_INFINITY &&
      getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur == RLIM_INFINITY) {
    EXPECT_GT(before, uint64_t{1} << 40);
  }
}

// Standard error on `fd` while `body` runs.
template <typename Body>
void withStandardError(int fd, Body body) {
  const int saved = dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(dup2(fd, STDERR_FILENO), STDERR_FILENO);
  body();
  dup2(saved, STDERR_FILENO);
  ::close(saved);
}

TEST(PosixStandardErrorTest, ATerminalOrBytesAsTheyAre) {
  TempDir dir;
  const std::string path = dir.write("err.txt", "");
  const int file = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(file, 0);
  withStandardError(file, [] {
    EXPECT_FALSE(standardErrorIsTerminal());
    writeStandardError("12% \xE8\xA1\xA8\r");
  });
  EXPECT_EQ(dir.read("err.txt"), "12% \xE8\xA1\xA8\r");
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const int side = ::open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(side, 0);
  withStandardError(side, [] { EXPECT_TRUE(standardErrorIsTerminal()); });
  // Its form: UTF-8 on a terminal whose locale uses it, else the bytes
  // (Shift_JIS), as for standard output.
  const std::optional<std::string> kept = environmentVariable("LC_ALL");
  for (const auto& locale : {std::pair{"ja_JP.UTF-8", TextForm::UTF8},
                             std::pair{"ja_JP.SJIS", TextForm::SHIFT_JIS}}) {
    setenv("LC_ALL", locale.first, 1);
    withStandardError(side, [&] { EXPECT_EQ(standardErrorForm(), locale.second) << locale.first; });
    withStandardError(file, [] { EXPECT_EQ(standardErrorForm(), TextForm::SHIFT_JIS); });
  }
  if (kept) {
    setenv("LC_ALL", kept->c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  ::close(file);
  ::close(side);
  ::close(terminal);
}

TEST(PosixInputTextTest, WholeUtf8CharactersOrAQuestionMarkEach) {
  // あ, an overlong form of NUL, a lone surrogate, a cut character.
  const std::string text = "a\xE3\x81\x82\xE0\x80\x80\xED\xA0\x80\xE3\x81";
  EXPECT_EQ(inputTextForMessage(text, TextForm::UTF8), "a\xE3\x81\x82" + std::string(8, '?'));
  EXPECT_EQ(inputTextForMessage(text, TextForm::SHIFT_JIS), text);
}

TEST(PosixLanguageTest, EnglishWhereTheLocaleNamesAnotherLanguage) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    Language language;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, nullptr, Language::JAPANESE},
      {nullptr, nullptr, "ja_JP.UTF-8", Language::JAPANESE},
      {nullptr, nullptr, "en_US.UTF-8", Language::ENGLISH},
      {nullptr, nullptr, "C", Language::JAPANESE},
      {nullptr, nullptr, "C.UTF-8", Language::JAPANESE},
      {nullptr, "de_DE", "ja_JP.UTF-8", Language::ENGLISH},
      {"ja_JP.eucJP", "de_DE", "en_US", Language::JAPANESE},
      {"", "", "fr_FR", Language::ENGLISH},  // empty ones do not count
  };
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> kept;
  for (const char* name : names) kept.push_back(environmentVariable(name));
  for (const Case& c : cases) {
    const char* values[] = {c.all, c.messages, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    EXPECT_EQ(userLanguage(), c.language) << (c.lang ? c.lang : "none");
  }
  for (int i = 0; i < 3; ++i) {
    if (kept[i]) {
      setenv(names[i], kept[i]->c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST(PosixEnvironmentTest, TheBytesAsTheyAreOrNone) {
  const char* name = "QARVEL_TEST_VARIABLE";
  for (const std::string& value : {std::string("na\xC3\xAFve \xFF"), std::string()}) {
    ASSERT_EQ(setenv(name, value.c_str(), 1), 0);
    EXPECT_EQ(environmentVariable(name), value);
  }
  unsetenv(name);
  EXPECT_EQ(environmentVariable(name), std::nullopt);
}

}  // namespace
}  // namespace qarvel
