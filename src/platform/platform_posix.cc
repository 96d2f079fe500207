// The platform on POSIX systems.
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#include <pthread.h>
#endif
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "chars/unicode.h"
#include "platform/control_groups.h"
#include "platform/new_name.h"
#include "platform/posix_calls.h"

// Older C library headers lack the Linux 5.14 advice; the kernel refuses
// what it does not know, which is harmless here.
#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

namespace qarvel {
namespace {

// Writes all `n` bytes to `fd`. False on any failure.
bool writeAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t put = write(fd, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

int fdOf(intptr_t handle) { return static_cast<int>(handle); }

void noteFailure(SystemFailure::Kind kind, uint32_t code) {
  noteSystemFailure({kind, code});
}

// Notes the failure that `error` (an errno value) tells.
void noteError(int error) {
  using Kind = SystemFailure::Kind;
  Kind kind = Kind::OTHER;
  switch (error) {
    case ENOENT: case ENOTDIR: kind = Kind::NOT_FOUND; break;
    case EISDIR: kind = Kind::NOT_A_FILE; break;
    case EACCES: case EPERM: kind = Kind::ACCESS_DENIED; break;
    case EBUSY: case ETXTBSY: kind = Kind::IN_USE; break;
    case ENOSPC: case EDQUOT: kind = Kind::DISK_FULL; break;
    case EFBIG: kind = Kind::TOO_LARGE; break;
    case EROFS: kind = Kind::READ_ONLY; break;
    case EEXIST: kind = Kind::PATH_TAKEN; break;
    case ENOMEM: kind = Kind::NO_MEMORY; break;
    case ENAMETOOLONG: kind = Kind::BAD_NAME; break;
    default: break;
  }
  noteFailure(kind, static_cast<uint32_t>(error));
}

// The large pages that buffers are laid on.
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// `x` rounded up to a multiple of `page` (a power of two).
uintptr_t roundUp(uintptr_t x, uintptr_t page) { return (x + page - 1) & ~(page - 1); }

// The first thread's stack, grown to this much at the start: as deep as
// the run's deepest step (the sort) goes, with room to spare.
constexpr size_t kStackRoom = size_t{512} << 10;

// Grows the stack by kStackRoom now. Under an address-space limit
// (ulimit -v) a stack that grows later, once the run has spent the room,
// ends the process with SIGSEGV where a shortage of memory should end it
// with a status; grown once, the stack keeps its room.
[[gnu::noinline]] void growStack() {
  [[maybe_unused]] volatile char room[kStackRoom];
  room[0] = 0;
  room[kStackRoom - 1] = 0;
}

}  // namespace

void prepareProcess() {
  growStack();
  // Both would end the process; ignored, the write returns EPIPE or EFBIG.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
#ifdef __GLIBC__
  // The tool's few threads take what the memory budget leaves for the
  // process, as the first does: no heap of their own (the C library would
  // reserve 64 MiB of address space for each), and a stack of 1 MiB, not
  // the 8 MiB the first thread may have. The deepest of them, the sort's,
  // takes less than half of that.
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    if (pthread_attr_setstacksize(&attributes, kThreadStackSize) == 0) {
      pthread_setattr_default_np(&attributes);
    }
    pthread_attr_destroy(&attributes);
  }
#endif
}

std::vector<Argument> processArguments(int argc, char** argv) {
  std::vector<Argument> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back({argv[i], argv[i], std::nullopt});
  return arguments;
}

namespace {

// The form of the texts written to `descriptor`: UTF8 where it is a
// terminal whose locale uses UTF-8.
TextForm formOf(int descriptor) {
  if (!isatty(descriptor)) return TextForm::SHIFT_JIS;
  // The locale's character set, as setlocale would find it, from the
  // variables alone: "ja_JP.UTF-8", "C.utf8" and the like.
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = getenv(name);
    if (locale != nullptr && *locale != '\0') break;
  }
  if (locale == nullptr) return TextForm::SHIFT_JIS;
  const char* dot = strchr(locale, '.');
  if (dot == nullptr) return TextForm::SHIFT_JIS;
  std::string charset;
  for (const char* p = dot + 1; *p != '\0' && *p != '@'; ++p) {
    if (*p != '-') charset += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  }
  return charset == "utf8" ? TextForm::UTF8 : TextForm::SHIFT_JIS;
}

}  // namespace

TextForm standardOutputForm() { return formOf(STDOUT_FILENO); }

TextForm standardErrorForm() { return formOf(STDERR_FILENO); }

std::string pathForMessage(const char* path, TextForm) { return path; }

std::optional<Argument> readStandardInputLine() {
  std::string line;
  bool any = false;
  char c;
  // A byte at a time: what follows the line stays for the next call.
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    any = true;
    if (c == '\n') break;
    if (c != '\r') line.push_back(c);
  }
  if (!any) return std::nullopt;
  return Argument{line, line, std::nullopt};
}

std::string inputTextForMessage(std::string_view text, TextForm form) {
  if (form == TextForm::SHIFT_JIS) return std::string(text);
  std::string shown;
  for (size_t i = 0; i < text.size();) {
    const size_t length = utf8CharacterLength(text.substr(i));
    if (length > 0) {
      shown.append(text.substr(i, length));
      i += length;
    } else {
      shown += '?';
      ++i;
    }
  }
  return shown;
}

Language userLanguage() {
  // The variables that choose the language of messages, as setlocale
  // reads them for LC_MESSAGES.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* locale = getenv(name);
    if (locale == nullptr || *locale == '\0') continue;
    const std::string_view value = locale;
    const bool japanese = value.starts_with("ja") || value == "C" || value == "POSIX" ||
                          value.starts_with("C.");
    return japanese ? Language::JAPANESE : Language::ENGLISH;
  }
  return Language::JAPANESE;
}

bool InputFile::open(const char* path) {
  close();
  // O_NONBLOCK: opening a FIFO that has no writer returns at once.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    noteError(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    noteError(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    noteFailure(SystemFailure::Kind::NOT_A_FILE, 0);
    ::close(fd);
    return false;
  }
  handle_.reset(fd);
  return true;
}

bool ScopedHandle::close() {
  if (!open_) return true;
  open_ = false;
  return ::close(fdOf(handle_)) == 0;
}

namespace {

// Reads up to `n` bytes at `offset` of `fd`, as RawInputFile::readAt.
int64_t readAtOffset(int fd, uint64_t offset, char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = pread(fd, buffer + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      noteError(errno);
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

// The size of the file open as `fd`, or -1.
int64_t sizeOf(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

}  // namespace

int64_t InputFile::readAt(uint64_t offset, char* buffer, size_t n) {
  return readAtOffset(fdOf(handle_.get()), offset, buffer, n);
}

int64_t InputFile::size() { return sizeOf(fdOf(handle_.get())); }

PosixCalls& posixCalls() {
  static PosixCalls calls;
  return calls;
}

namespace {

int removeName(const char* path) {
  const PosixCalls& calls = posixCalls();
  return calls.removeName != nullptr ? calls.removeName(path) : unlink(path);
}

// Makes a hidden file in `folder` that loses its name at once, for a file
// system without unnamed files (only a process killed in between leaves
// it). Returns its descriptor; -1, with the failure noted and nothing
// left, where it cannot be made or its name cannot be taken away.
int createNamelessFile(const char* folder) {
  int fd = -1;
  std::string name;
  createUnderNewName(static_cast<uint64_t>(getpid()), [&](const std::string& candidate) {
    name = std::string(folder) + "/" + candidate;
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd >= 0 ? Creation::CREATED : errno == EEXIST ? Creation::NAME_TAKEN : Creation::FAILED;
  });
  if (fd < 0) {
    noteError(errno);
    return -1;
  }
  if (removeName(name.c_str()) == 0) return fd;
  // The file cannot be had without a name. Some file systems (network
  // shares) keep the name of an open file: closed, it goes. Where even
  // that fails, the failure noted is the reason the empty file stays.
  int error = errno;
  ::close(fd);
  if (removeName(name.c_str()) != 0) error = errno;
  noteError(error);
  return -1;
}

}  // namespace

bool TemporaryFile::create(const char* folder) {
  close();
  // Unnamed from the start, or where the file system has no unnamed files
  // a hidden file that loses its name at once.
  int fd = -1;
  if (posixCalls().unnamedFiles) {
    fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      noteError(errno);
      return false;
    }
  }
  if (fd < 0) fd = createNamelessFile(folder);
  if (fd < 0) return false;
  handle_.reset(fd);
  return true;
}

bool TemporaryFile::append(const char* data, size_t n) {
  const int fd = fdOf(handle_.get());
  while (n > 0) {
    ssize_t put = pwrite(fd, data, n, static_cast<off_t>(appended_));
    if (put < 0) {
      if (errno == EINTR) continue;
      noteError(errno);
      return false;
    }
    if (put == 0) {
      noteFailure(SystemFailure::Kind::OTHER, 0);
      return false;
    }
    data += put;
    n -= static_cast<size_t>(put);
    appended_ += static_cast<uint64_t>(put);
  }
  return true;
}

int64_t TemporaryFile::readAt(uint64_t offset, char* buffer, size_t n) {
  return readAtOffset(fdOf(handle_.get()), offset, buffer, n);
}

int64_t TemporaryFile::size() { return sizeOf(fdOf(handle_.get())); }

std::string folderOf(const char* path) {
  // A path that ends in a slash names a folder, never a new file.
  const std::string whole = path;
  if (whole.empty() || whole.back() == '/') return "";
  const size_t slash = whole.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : whole.substr(0, slash);
}

bool pathExists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

namespace {

// Makes a hidden file of a new name in `folder`, for a file system that
// has no unnamed files. Returns its descriptor, or -1.
int createHiddenFile(const std::string& folder, std::string* name) {
  int fd = -1;
  createUnderNewName(static_cast<uint64_t>(getpid()), [&](const std::string& candidate) {
    *name = folder + "/" + candidate;
    fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0 ? Creation::CREATED : errno == EEXIST ? Creation::NAME_TAKEN : Creation::FAILED;
  });
  return fd;
}

}  // namespace

bool NewFile::create(const char* path) {
  discard();
  const std::string folder = folderOf(path);
  if (folder.empty()) {
    noteFailure(SystemFailure::Kind::BAD_NAME, 0);
    return false;
  }
  path_ = path;
  temporary_.clear();
  // An unnamed file is named at the end through /proc (a link from a
  // descriptor itself needs a privilege); without /proc, or where the file
  // system has no unnamed files, a hidden file of a new name serves.
  int fd = -1;
  if (access("/proc/self/fd", F_OK) == 0) {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  } else {
    errno = EOPNOTSUPP;
  }
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    fd = createHiddenFile(folder, &temporary_);
  }
  if (fd < 0) {
    noteError(errno);
    return false;
  }
  handle_.reset(fd);
  return true;
}

bool NewFile::write(const char* data, size_t n) {
  if (writeAll(fdOf(handle_.get()), data, n)) return true;
  noteError(errno);
  return false;
}

NewFile::Placing NewFile::place() {
  // No fsync: on the benchmark it adds a tenth to the run. A run that is
  // ended leaves the whole output or none; a crash of the system can leave
  // the file at its path with its data not yet on disk.
  const int fd = fdOf(handle_.get());
  bool placed;
  if (temporary_.empty()) {
    // An unnamed file gets its name by a link, which fails where the name
    // is taken.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    placed = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!placed && errno != EEXIST) {
      placed = linkat(fd, "", AT_FDCWD, path_.c_str(), AT_EMPTY_PATH) == 0;
    }
  } else {
    placed = renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(),
                       RENAME_NOREPLACE) == 0;
    if (!placed && errno != EEXIST) {
      placed = link(temporary_.c_str(), path_.c_str()) == 0;
      if (placed) unlink(temporary_.c_str());
    }
    if (placed) temporary_.clear();
  }
  if (!placed) {
    noteError(errno);
    discard();
    return Placing::PATH_TAKEN;
  }
  if (!handle_.close()) {
    noteError(errno);
    // The file is at its path, and is not whole.
    unlink(path_.c_str());
    return Placing::WRITE_FAILED;
  }
  return Placing::PLACED;
}

void NewFile::discard() {
  if (!handle_.isOpen()) return;
  handle_.close();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

char* allocateBuffer(size_t size) {
  // Whole huge pages, from a huge page boundary on: the buffer is read at
  // random places, and large pages spare a TLB miss at each (on a virtual
  // machine, small pages make reading it several times slower).
  const size_t length = roundUp(size == 0 ? 1 : size, kHugePage);
  void* memory = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(memory);
  uintptr_t aligned = roundUp(start, kHugePage);
  if (aligned > start) munmap(memory, aligned - start);
  uintptr_t slackEnd = start + length + kHugePage;
  if (slackEnd > aligned + length) {
    munmap(reinterpret_cast<void*>(aligned + length), slackEnd - aligned - length);
  }
  char* buffer = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(buffer, length, MADV_HUGEPAGE);
#endif
  // Its pages come as they are first written, not at once: a table made
  // for the most records an input can hold (one a line end) takes only
  // what its records fill, where line ends inside quoted fields make them
  // fewer.
  return buffer;
}

void freeBuffer(char* buffer, size_t size) {
  if (buffer != nullptr) munmap(buffer, roundUp(size == 0 ? 1 : size, kHugePage));
}

namespace {

// The value, in bytes, of the line "`key`: <n> kB" of the /proc file
// `file`; none when the file or the line is missing.
std::optional<uint64_t> procKilobytes(const char* file, const char* key) {
  FILE* in = fopen(file, "re");
  if (in == nullptr) return std::nullopt;
  std::optional<uint64_t> value;
  char line[256];
  const size_t keyLength = strlen(key);
  while (fgets(line, sizeof line, in) != nullptr) {
    if (strncmp(line, key, keyLength) != 0 || line[keyLength] != ':') continue;
    unsigned long long kilobytes = 0;
    if (sscanf(line + keyLength + 1, "%llu", &kilobytes) == 1) value = kilobytes * 1024;
    break;
  }
  fclose(in);
  return value;
}

// The room below the soft limit `resource`, of which `used` is taken; none
// when it is unlimited or cannot be told.
std::optional<uint64_t> roomBelowLimit(int resource, std::optional<uint64_t> used) {
  rlimit limit;
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const uint64_t cap = static_cast<uint64_t>(limit.rlim_cur);
  const uint64_t taken = used.value_or(0);
  return cap > taken ? cap - taken : 0;
}

}  // namespace

MemoryFacts memoryFacts() {
  MemoryFacts facts;
  const long pageSize = sysconf(_SC_PAGESIZE);
  const long pages = sysconf(_SC_PHYS_PAGES);
  if (pageSize > 0 && pages > 0) {
    facts.totalPhysical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  }
  if (std::optional<uint64_t> available = procKilobytes("/proc/meminfo", "MemAvailable")) {
    facts.availablePhysical = *available;
  } else if (long freePages = sysconf(_SC_AVPHYS_PAGES); pageSize > 0 && freePages > 0) {
    facts.availablePhysical = static_cast<uint64_t>(freePages) * static_cast<uint64_t>(pageSize);
  }
  // RLIMIT_AS counts the whole address space taken (VmSize), RLIMIT_DATA
  // the private writable memory (VmData).
  const std::optional<uint64_t> size = procKilobytes("/proc/self/status", "VmSize");
  const uint64_t userSpace = sizeof(void*) == 8 ? uint64_t{1} << 47 : uint64_t{3} << 30;
  facts.addressSpaceRoom = userSpace > size.value_or(0) ? userSpace - size.value_or(0) : 0;
  for (std::optional<uint64_t> room :
       {roomBelowLimit(RLIMIT_AS, size),
        roomBelowLimit(RLIMIT_DATA, procKilobytes("/proc/self/status", "VmData"))}) {
    if (room && *room < facts.addressSpaceRoom) facts.addressSpaceRoom = *room;
  }
  if (FILE* in = fopen("/proc/self/cgroup", "re")) {
    std::string membership;
    char part[512];
    for (size_t got; (got = fread(part, 1, sizeof part, in)) > 0;) membership.append(part, got);
    fclose(in);
    if (std::optional<uint64_t> room = controlGroupRoom(membership, "/sys/fs/cgroup")) {
      facts.groupRoom = std::max<uint64_t>(*room, 1);
    }
  }
  return facts;
}

void writeStandardOutput(const char* data, size_t n) {
  writeAll(STDOUT_FILENO, data, n);
}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

void writeStandardError(std::string_view text) {
  writeAll(STDERR_FILENO, text.data(), text.size());
}

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace qarvel
