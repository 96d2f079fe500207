// The platform on Windows (Win32 API). Paths are held as UTF-8 and reach
// the system as UTF-16, in the form that takes any length; nothing goes
// through the ANSI code page, which would put look-alikes in for the
// characters it lacks.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "chars/unicode.h"
#include "platform/new_name.h"
#include "platform/windows_rules.h"

namespace qarvel {
namespace {

// Writes all `n` bytes to `handle`. False on any failure.
bool writeAll(HANDLE handle, const char* data, size_t n) {
  while (n > 0) {
    DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    DWORD put = 0;
    if (!WriteFile(handle, data, chunk, &put, nullptr) || put == 0) {
      return false;
    }
    data += put;
    n -= put;
  }
  return true;
}

HANDLE toHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

void noteFailure(SystemFailure::Kind kind, uint32_t code) {
  noteSystemFailure({kind, code});
}

// ERROR_DISK_QUOTA_EXCEEDED, which not every SDK's headers name.
constexpr DWORD kDiskQuotaExceeded = 1295;

// Notes the failure that `error` (a GetLastError value) tells.
void noteError(DWORD error) {
  using Kind = SystemFailure::Kind;
  Kind kind = Kind::OTHER;
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME: kind = Kind::NOT_FOUND; break;
    case ERROR_DIRECTORY: kind = Kind::NOT_A_FILE; break;
    case ERROR_ACCESS_DENIED: kind = Kind::ACCESS_DENIED; break;
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: kind = Kind::IN_USE; break;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: case kDiskQuotaExceeded:
      kind = Kind::DISK_FULL; break;
    case ERROR_FILE_TOO_LARGE: kind = Kind::TOO_LARGE; break;
    case ERROR_WRITE_PROTECT: kind = Kind::READ_ONLY; break;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: kind = Kind::PATH_TAKEN; break;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: kind = Kind::NO_MEMORY; break;
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_FILENAME_EXCED_RANGE:
      kind = Kind::BAD_NAME; break;
    default: break;
  }
  noteFailure(kind, static_cast<uint32_t>(error));
}

void noteLastError() { noteError(GetLastError()); }

const wchar_t* asWide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// `path` (UTF-8) as the file calls take it: the full path, in the form that
// takes any length. False when it has no such form.
bool systemPath(const char* path, std::u16string* out) {
  std::u16string typed;
  if (!windows::toUtf16(path, &typed) || typed.empty()) return false;
  DWORD need = GetFullPathNameW(asWide(typed), 0, nullptr, nullptr);
  if (need == 0) return false;
  std::u16string full(need, u'\0');
  DWORD got = GetFullPathNameW(asWide(typed), need, reinterpret_cast<wchar_t*>(full.data()),
                               nullptr);
  if (got == 0 || got >= need) return false;
  full.resize(got);
  *out = windows::extendedLengthPath(full);
  return true;
}

// `text` (UTF-16) in the system code page. With `exact`, false when the
// code page lacks a character; otherwise such a character becomes ?. No
// character is replaced by a look-alike.
bool toCodePage(const std::u16string& text, bool exact, std::string* out) {
  out->clear();
  if (text.empty()) return true;
  const UINT page = GetACP();
  if (page == CP_UTF8) {
    *out = windows::toUtf8(text);
    return true;
  }
  const int length = static_cast<int>(text.size());
  int need = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, asWide(text), length, nullptr, 0,
                                 nullptr, nullptr);
  if (need <= 0) return false;
  out->resize(static_cast<size_t>(need));
  BOOL replaced = FALSE;
  int got = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, asWide(text), length, out->data(),
                                need, "?", &replaced);
  if (got != need) return false;
  return !(exact && replaced);
}

}  // namespace

// A write to a closed pipe or a full disk fails with an error already.
void prepareProcess() {}

namespace {

// An argument typed as `typed` (UTF-8) in its forms: the path as typed;
// the text in the code page where it has every character, and then the
// UTF-8 form beside it where the two differ.
Argument argumentOf(const std::string& typed) {
  Argument argument{typed, typed, std::nullopt};
  std::u16string utf16;
  std::string codePage;
  if (windows::toUtf16(typed, &utf16) && toCodePage(utf16, true, &codePage) &&
      codePage != typed) {
    argument.text = codePage;
    argument.otherText = typed;
  }
  return argument;
}

}  // namespace

std::vector<Argument> processArguments(int, char**) {
  const wchar_t* line = GetCommandLineW();
  std::u16string wide(reinterpret_cast<const char16_t*>(line));
  std::vector<std::string> split = windows::splitCommandLine(windows::toUtf8(wide));
  std::vector<Argument> arguments;
  for (size_t i = 1; i < split.size(); ++i) arguments.push_back(argumentOf(split[i]));
  return arguments;
}

std::optional<Argument> readStandardInputLine() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::u16string utf16;
  bool any = false;
  DWORD mode;
  if (GetConsoleMode(input, &mode)) {
    // The console gives the line's characters as typed, CR LF at its end.
    for (;;) {
      wchar_t c;
      DWORD got = 0;
      if (!ReadConsoleW(input, &c, 1, &got, nullptr) || got == 0) break;
      any = true;
      if (c == L'\n') break;
      if (c != L'\r') utf16.push_back(static_cast<char16_t>(c));
    }
  } else {
    std::string bytes;
    for (;;) {
      char c;
      DWORD got = 0;
      if (!ReadFile(input, &c, 1, &got, nullptr) || got == 0) break;
      any = true;
      if (c == '\n') break;
      if (c != '\r') bytes.push_back(c);
    }
    const int length = static_cast<int>(bytes.size());
    const int need = length == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, bytes.data(), length,
                                                            nullptr, 0);
    if (need > 0) {
      utf16.assign(static_cast<size_t>(need), u'\0');
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), length,
                          reinterpret_cast<wchar_t*>(utf16.data()), need);
    }
  }
  if (!any) return std::nullopt;
  return argumentOf(windows::toUtf8(utf16));
}

namespace {

// The form of the texts written to the standard handle `which`: UTF8 where
// it is a console, which is written characters.
TextForm formOf(DWORD which) {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(which), &mode) ? TextForm::UTF8 : TextForm::SHIFT_JIS;
}

}  // namespace

TextForm standardOutputForm() { return formOf(STD_OUTPUT_HANDLE); }

TextForm standardErrorForm() { return formOf(STD_ERROR_HANDLE); }

namespace {

// Whether `text` is UTF-8 and holds a character beyond ASCII.
bool isUtf8BeyondAscii(std::string_view text) {
  std::u16string utf16;
  return windows::toUtf16(text, &utf16) &&
         std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

}  // namespace

std::string inputTextForMessage(std::string_view text, TextForm form) {
  if (form == TextForm::SHIFT_JIS) {
    if (!isUtf8BeyondAscii(text)) return std::string(text);
    std::u16string utf16;
    windows::toUtf16(text, &utf16);
    std::string shown;
    return toCodePage(utf16, false, &shown) ? shown : std::string(text);
  }
  std::u16string utf16;
  if (text.empty() || windows::toUtf16(text, &utf16)) return std::string(text);
  const int length = static_cast<int>(text.size());
  const int need = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (need <= 0) return std::string(text);
  utf16.assign(static_cast<size_t>(need), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, reinterpret_cast<wchar_t*>(utf16.data()),
                      need);
  return windows::toUtf8(utf16);
}

Language userLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::JAPANESE
                                                                    : Language::ENGLISH;
}

std::string pathForMessage(const char* path, TextForm form) {
  if (form == TextForm::UTF8) return path;
  std::u16string utf16;
  if (!windows::toUtf16(path, &utf16)) return path;
  // A character beyond the 16-bit range (a surrogate pair) that the code
  // page lacks is one character, and so one ?: it goes alone.
  std::string shown;
  size_t start = 0;
  for (size_t i = 0; i <= utf16.size(); ++i) {
    bool pair = i + 1 < utf16.size() && isHighSurrogate(utf16[i]) && isLowSurrogate(utf16[i + 1]);
    if (!pair && i < utf16.size()) continue;
    std::string piece;
    if (!toCodePage(utf16.substr(start, i - start), false, &piece)) return path;
    shown += piece;
    if (pair) {
      shown += toCodePage(utf16.substr(i, 2), true, &piece) ? piece : "?";
      ++i;
    }
    start = i + 1;
  }
  return shown;
}

bool InputFile::open(const char* path) {
  close();
  std::u16string name;
  if (!systemPath(path, &name)) {
    noteFailure(SystemFailure::Kind::BAD_NAME, 0);
    return false;
  }
  HANDLE handle = CreateFileW(asWide(name), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder refuses to be opened as a file with "access denied".
    const DWORD attributes = GetFileAttributesW(asWide(name));
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      noteFailure(SystemFailure::Kind::NOT_A_FILE, 0);
    } else {
      noteError(error);
    }
    return false;
  }
  // Only a file on disk: no pipe, console or other device.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    noteFailure(SystemFailure::Kind::NOT_A_FILE, 0);
    CloseHandle(handle);
    return false;
  }
  handle_.reset(reinterpret_cast<intptr_t>(handle));
  return true;
}

bool ScopedHandle::close() {
  if (!open_) return true;
  open_ = false;
  return CloseHandle(toHandle(handle_)) != 0;
}

namespace {

// Reads up to `n` bytes at `offset` of `handle`, as RawInputFile::readAt.
int64_t readAtOffset(HANDLE handle, uint64_t offset, char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    OVERLAPPED at = {};
    uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    size_t left = n - done;
    DWORD want = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(handle, buffer + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      noteLastError();
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

// The size of the file open as `handle`, or -1.
int64_t sizeOf(HANDLE handle) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return -1;
  return static_cast<int64_t>(size.QuadPart);
}

}  // namespace

int64_t InputFile::readAt(uint64_t offset, char* buffer, size_t n) {
  return readAtOffset(toHandle(handle_.get()), offset, buffer, n);
}

int64_t InputFile::size() { return sizeOf(toHandle(handle_.get())); }

bool TemporaryFile::create(const char* folder) {
  close();
  std::u16string where;
  if (!systemPath(folder, &where)) {
    noteFailure(SystemFailure::Kind::BAD_NAME, 0);
    return false;
  }
  if (where.back() != u'\\') where += u'\\';
  // Deleted when its handle closes, which a process that is killed closes
  // too; others may open it only to delete it. Hidden and temporary: kept
  // in the cache where memory allows, never shown.
  return createUnderNewName(GetCurrentProcessId(), [&](const std::string& name) {
    const std::u16string path = where + std::u16string(name.begin(), name.end());
    HANDLE handle = CreateFileW(
        asWide(path), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
        CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) return Creation::NAME_TAKEN;
      noteLastError();
      return Creation::FAILED;
    }
    handle_.reset(reinterpret_cast<intptr_t>(handle));
    return Creation::CREATED;
  });
}

bool TemporaryFile::append(const char* data, size_t n) {
  HANDLE handle = toHandle(handle_.get());
  while (n > 0) {
    // At an offset of its own: a read moves the file pointer.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(appended_);
    at.OffsetHigh = static_cast<DWORD>(appended_ >> 32);
    DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    DWORD put = 0;
    if (!WriteFile(handle, data, chunk, &put, &at) || put == 0) {
      noteLastError();
      return false;
    }
    data += put;
    n -= put;
    appended_ += put;
  }
  return true;
}

int64_t TemporaryFile::readAt(uint64_t offset, char* buffer, size_t n) {
  return readAtOffset(toHandle(handle_.get()), offset, buffer, n);
}

int64_t TemporaryFile::size() { return sizeOf(toHandle(handle_.get())); }

std::string folderOf(const char* path) {
  std::u16string target;
  if (windows::namesAStream(path) || !systemPath(path, &target)) return "";
  const size_t slash = target.find_last_of(u'\\');
  if (slash == std::u16string::npos || slash + 1 == target.size()) return "";
  return windows::toUtf8(target.substr(0, slash + 1));
}

bool pathExists(const char* path) {
  std::u16string name;
  return systemPath(path, &name) && GetFileAttributesW(asWide(name)) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// UTF-16 of a path this file made from a system path.
std::u16string utf16Of(const std::string& text) {
  std::u16string out;
  windows::toUtf16(text, &out);
  return out;
}

}  // namespace

namespace {

// Sets whether the open file `handle` goes when its last handle closes
// (which a process that is killed closes too). False when the file system
// refuses.
bool setDeletePending(HANDLE handle, bool pending) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = pending ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

// Gives the open file `handle` the name `target` (a full path), unless
// something stands there.
bool renameWithoutReplacing(HANDLE handle, const std::u16string& target) {
  const size_t nameBytes = target.size() * sizeof(char16_t);
  std::vector<char> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(char16_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, target.c_str(), nameBytes + sizeof(char16_t));
  return SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

}  // namespace

bool NewFile::create(const char* path) {
  discard();
  // A name with a colon in its last part is a stream inside a file, which
  // may exist: creating it would change that file.
  std::u16string target;
  if (windows::namesAStream(path) || !systemPath(path, &target)) {
    noteFailure(SystemFailure::Kind::BAD_NAME, 0);
    return false;
  }
  const size_t slash = target.find_last_of(u'\\');
  if (slash == std::u16string::npos || slash + 1 == target.size()) {
    noteFailure(SystemFailure::Kind::BAD_NAME, 0);
    return false;
  }
  // A hidden file of a new name beside the output, until it is whole. It is
  // delete-pending all that time: however the process ends, closing its
  // handle removes it. DELETE access lets the handle mark it so and rename
  // it.
  const std::u16string folder = target.substr(0, slash + 1);
  return createUnderNewName(GetCurrentProcessId(), [&](const std::string& name) {
    std::u16string temporary = folder + std::u16string(name.begin(), name.end());
    HANDLE handle = CreateFileW(asWide(temporary), GENERIC_WRITE | DELETE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) return Creation::NAME_TAKEN;
      noteLastError();
      return Creation::FAILED;
    }
    handle_.reset(reinterpret_cast<intptr_t>(handle));
    path_ = windows::toUtf8(target);
    temporary_ = windows::toUtf8(temporary);
    // Where the file system refuses, the file is deleted by name instead,
    // and only a killed run leaves it.
    setDeletePending(handle, true);
    return Creation::CREATED;
  });
}

bool NewFile::write(const char* data, size_t n) {
  if (writeAll(toHandle(handle_.get()), data, n)) return true;
  noteLastError();
  return false;
}

NewFile::Placing NewFile::place() {
  // Not flushed to disk first, as on POSIX: the output is whole when it
  // appears, but a crash of the system may find its data not yet on disk.
  HANDLE handle = toHandle(handle_.get());
  // Shown like any other file, then kept, then moved to its path through
  // its own handle, which fails where the name is taken. Only a process
  // killed between the last two steps leaves the hidden file.
  FILE_BASIC_INFO basic = {};  // times of 0 stay as they are
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) ||
      !setDeletePending(handle, false) ||
      !renameWithoutReplacing(handle, utf16Of(path_))) {
    noteLastError();
    discard();
    return Placing::PATH_TAKEN;
  }
  temporary_.clear();
  if (!handle_.close()) {
    noteLastError();
    // The file is at its path, and is not whole.
    DeleteFileW(asWide(utf16Of(path_)));
    return Placing::WRITE_FAILED;
  }
  return Placing::PLACED;
}

void NewFile::discard() {
  if (!handle_.isOpen()) return;
  if (!temporary_.empty()) setDeletePending(toHandle(handle_.get()), true);
  handle_.close();
  // Where the file system kept it, by name.
  if (!temporary_.empty()) DeleteFileW(asWide(utf16Of(temporary_)));
  temporary_.clear();
}

char* allocateBuffer(size_t size) {
  return static_cast<char*>(VirtualAlloc(nullptr, size == 0 ? 1 : size,
                                         MEM_RESERVE | MEM_COMMIT,
                                         PAGE_READWRITE));
}

void freeBuffer(char* buffer, size_t) {
  if (buffer != nullptr) VirtualFree(buffer, 0, MEM_RELEASE);
}

MemoryFacts memoryFacts() {
  MemoryFacts facts;
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status)) {
    facts.totalPhysical = status.ullTotalPhys;
    // Some systems show a 32-bit process a total cut to what it could
    // address, but the free memory of the whole machine: the free is never
    // more than the total.
    facts.availablePhysical = std::min(status.ullAvailPhys, status.ullTotalPhys);
    facts.addressSpaceRoom = status.ullAvailVirtual;
  }
  return facts;
}

namespace {

// Writes the bytes to the standard handle `which` as they are; to a
// console, as the characters of their UTF-8. A failure is ignored.
void writeStandardHandle(DWORD which, const char* data, size_t n) {
  HANDLE out = GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD mode;
  if (GetConsoleMode(out, &mode)) {
    // A console shows characters: the UTF-8 text goes in as UTF-16.
    std::u16string text;
    if (!windows::toUtf16(std::string_view(data, n), &text)) return;
    DWORD written;
    WriteConsoleW(out, asWide(text), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  writeAll(out, data, n);
}

}  // namespace

void writeStandardOutput(const char* data, size_t n) {
  writeStandardHandle(STD_OUTPUT_HANDLE, data, n);
}

bool standardErrorIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void writeStandardError(std::string_view text) {
  writeStandardHandle(STD_ERROR_HANDLE, text.data(), text.size());
}

std::optional<std::string> environmentVariable(const char* name) {
  std::u16string wideName;
  if (!windows::toUtf16(name, &wideName) || wideName.empty()) return std::nullopt;
  // The size changes if another thread sets the variable meanwhile: asked
  // again then.
  std::u16string value(64, u'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD got = GetEnvironmentVariableW(asWide(wideName),
                                              reinterpret_cast<wchar_t*>(value.data()),
                                              static_cast<DWORD>(value.size()));
    if (got == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (got < value.size()) {
      value.resize(got);
      return windows::toUtf8(value);
    }
    value.assign(got, u'\0');  // `got` counts the closing NUL here
  }
}

}  // namespace qarvel
