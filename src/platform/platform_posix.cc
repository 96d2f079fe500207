// The platform on POSIX systems.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/mapped_input_file.h"
#include "platform/platform.h"

namespace qarvel {
namespace {

// Writes all `n` bytes to `fd`. False on any failure.
bool WriteAll(int fd, const char* data, size_t n) {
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

// A regular file's read-only memory map.
class PosixMappedFile final : public MappedInputFile {
 public:
  using MappedInputFile::MappedInputFile;
  ~PosixMappedFile() override { munmap(const_cast<char*>(base_), size_); }
};

// Reads with pread: for what cannot be mapped (an empty file, a device).
class PreadInputFile final : public RawInputFile {
 public:
  explicit PreadInputFile(int fd) : fd_(fd) {}
  ~PreadInputFile() override { close(fd_); }

  bool ReadAt(uint64_t offset, size_t n, char* scratch,
              std::string_view* result) override {
    size_t done = 0;
    while (done < n) {
      ssize_t got = pread(fd_, scratch + done, n - done,
                          static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    *result = std::string_view(scratch, done);
    return true;
  }

 private:
  int fd_;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) close(fd_);
  }

  bool Write(const char* data, size_t n) override {
    return WriteAll(fd_, data, n);
  }

  bool Close() override {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<RawInputFile> OpenRawInputFile(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    // Reading in the pages at once costs far less than a fault for each;
    // a file too large for that is faulted in as it is read.
    const off_t kLargestPopulate = off_t{256} << 20;
    int populate = st.st_size <= kLargestPopulate ? MAP_POPULATE : 0;
    void* base = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ,
                      MAP_PRIVATE | populate, fd, 0);
    if (base != MAP_FAILED) {
      close(fd);
      return std::make_unique<PosixMappedFile>(static_cast<const char*>(base),
                                               static_cast<size_t>(st.st_size));
    }
  }
  return std::make_unique<PreadInputFile>(fd);
}

bool PathExists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

std::unique_ptr<OutputFile> CreateNewFile(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixOutputFile>(fd);
}

bool RemoveFile(const char* path) { return unlink(path) == 0; }

void PrepareLargeTable(void* base, size_t size) {
#ifdef MADV_HUGEPAGE
  // Only whole huge pages inside the table can be advised.
  const uintptr_t kHugePage = uintptr_t{2} << 20;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(base) + kHugePage - 1) &
                    ~(kHugePage - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(base) + size) & ~(kHugePage - 1);
  if (end > begin) {
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
#else
  (void)base;
  (void)size;
#endif
}

void WriteStandardOutput(const char* data, size_t n) {
  WriteAll(STDOUT_FILENO, data, n);
}

}  // namespace qarvel
