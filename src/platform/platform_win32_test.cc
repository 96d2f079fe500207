// What only the Windows platform has: names in any script and of any
// length through the Unicode file calls, streams inside files, files
// deleted when a killed process's handles close.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows_rules.h"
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

TEST(Win32SystemFailureTest, AFileAnotherProgramHoldsIsInUse) {
  TempDir dir;
  dir.write("in.txt", "k\r\n");
  const std::u16string path = u"" + native(dir, "in.txt").u16string();
  // Held with no sharing, as an editor may hold it.
  HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  InputFile in;
  EXPECT_FALSE(in.open(dir.path("in.txt").c_str()));
  EXPECT_EQ(lastSystemFailure().kind, SystemFailure::Kind::IN_USE);
  EXPECT_EQ(lastSystemFailure().code, static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
  CloseHandle(held);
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

TEST(Win32FolderOfTest, TheFullPathOfTheFolder) {
  TempDir dir;
  // The scratch folder's path is absolute, and ends in a backslash.
  EXPECT_EQ(folderOf(dir.path("out.txt").c_str()), "\\\\?\\" + dir.path(""));
  EXPECT_EQ(folderOf(dir.path("x/../out.txt").c_str()), "\\\\?\\" + dir.path(""));
  EXPECT_EQ(folderOf(dir.path("out.txt:s").c_str()), "");
  EXPECT_EQ(folderOf(dir.path("").c_str()), "");
}

// The folder that the child below makes its scratch file in.
constexpr wchar_t kChildFolder[] = L"QARVEL_TEST_SCRATCH_FOLDER";

// The child process of the test below, run by it alone: it makes a scratch
// file, writes to it and waits to be killed.
TEST(Win32TemporaryFileTest, ChildThatIsKilled) {
  wchar_t folder[1024];
  const DWORD length = GetEnvironmentVariableW(kChildFolder, folder, 1024);
  if (length == 0 || length >= 1024) GTEST_SKIP() << "run by the test below only";
  TemporaryFile file;
  ASSERT_TRUE(file.create(windows::toUtf8(reinterpret_cast<const char16_t*>(folder)).c_str()));
  const std::string data(1 << 20, 'x');
  ASSERT_TRUE(file.append(data.data(), data.size()));
  Sleep(120000);
}

TEST(Win32TemporaryFileTest, NothingLeftWhenTheProcessIsKilled) {
  TempDir dir;
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) +
                         L"\" --gtest_filter=Win32TemporaryFileTest.ChildThatIsKilled";
  ASSERT_TRUE(SetEnvironmentVariableW(kChildFolder, fs::path(dir.path("")).wstring().c_str()));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                      nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableW(kChildFolder, nullptr);
  ASSERT_TRUE(started);
  // Killed once its file (hidden, but named while open) holds the data.
  bool written = false;
  for (int i = 0; i < 3000 && !written; ++i) {
    for (const std::string& name : dir.list()) {
      written = written || fs::file_size(native(dir, name)) == (1u << 20);
    }
    if (!written) Sleep(10);
  }
  TerminateProcess(child.hProcess, 9);
  WaitForSingleObject(child.hProcess, 60000);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  EXPECT_TRUE(written);
  // The system closes a killed process's handles as it ends it.
  for (int i = 0; i < 100 && !dir.list().empty(); ++i) Sleep(50);
  EXPECT_TRUE(dir.list().empty());
}

TEST(Win32StandardErrorTest, AFileTakesTheBytesAsTheyAre) {
  TempDir dir;
  const std::string path = dir.write("err.txt", "");
  HANDLE file = CreateFileW(fs::u8path(path).wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_ERROR_HANDLE, file);
  const bool terminal = standardErrorIsTerminal();
  const TextForm form = standardErrorForm();
  writeStandardError("12% \xE8\xA1\xA8\r");
  SetStdHandle(STD_ERROR_HANDLE, saved);
  CloseHandle(file);
  EXPECT_FALSE(terminal);
  EXPECT_EQ(form, TextForm::SHIFT_JIS);
  EXPECT_EQ(dir.read("err.txt"), "12% \xE8\xA1\xA8\r");
}

TEST(Win32EnvironmentTest, TheUnicodeEnvironmentAsUtf8) {
  struct Case {
    std::wstring name;
    std::string utf8Name;
    std::wstring value;
    std::string utf8Value;
  };
  const std::vector<Case> cases = {
      {L"QARVEL_TEST_VARIABLE", "QARVEL_TEST_VARIABLE", L"na\u00EFve \u8868 \U0001F600",
       "na\xC3\xAFve \xE8\xA1\xA8 \xF0\x9F\x98\x80"},
      {L"QARVEL_T\u00C9ST", "QARVEL_T\xC3\x89ST", L"x", "x"},
      {L"QARVEL_TEST_VARIABLE", "QARVEL_TEST_VARIABLE", L"", ""},
      {L"QARVEL_TEST_VARIABLE", "QARVEL_TEST_VARIABLE", std::wstring(1000, L'v'),
       std::string(1000, 'v')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8Name + "=" + c.utf8Value.substr(0, 20));
    ASSERT_TRUE(SetEnvironmentVariableW(c.name.c_str(), c.value.c_str()));
    EXPECT_EQ(environmentVariable(c.utf8Name.c_str()), c.utf8Value);
    SetEnvironmentVariableW(c.name.c_str(), nullptr);
    EXPECT_EQ(environmentVariable(c.utf8Name.c_str()), std::nullopt);
  }
}

}  // namespace
}  // namespace qarvel
