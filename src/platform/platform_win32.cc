// The platform on Windows (Win32 API, ANSI code page paths).
#include <windows.h>

#include "platform/mapped_input_file.h"
#include "platform/platform.h"

namespace qarvel {
namespace {

// Writes all `n` bytes to `handle`. False on any failure.
bool WriteAll(HANDLE handle, const char* data, size_t n) {
  while (n > 0) {
    DWORD put = 0;
    if (!WriteFile(handle, data, static_cast<DWORD>(n), &put, nullptr) ||
        put == 0) {
      return false;
    }
    data += put;
    n -= put;
  }
  return true;
}

// Files up to this size are read through a read-only view; larger ones
// with positioned reads, so that a 32-bit process keeps its address space.
constexpr uint64_t kLargestView = uint64_t{512} << 20;

// A file's read-only view.
class Win32MappedFile final : public MappedInputFile {
 public:
  using MappedInputFile::MappedInputFile;
  ~Win32MappedFile() override { UnmapViewOfFile(base_); }
};

// Positioned reads: for a file too large for a view, or one that cannot be
// mapped.
class HandleInputFile final : public RawInputFile {
 public:
  explicit HandleInputFile(HANDLE handle) : handle_(handle) {}
  ~HandleInputFile() override { CloseHandle(handle_); }

  bool ReadAt(uint64_t offset, size_t n, char* scratch,
              std::string_view* result) override {
    size_t done = 0;
    while (done < n) {
      OVERLAPPED at = {};
      uint64_t position = offset + done;
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD want = static_cast<DWORD>(n - done);
      DWORD got = 0;
      if (!ReadFile(handle_, scratch + done, want, &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return false;
      }
      if (got == 0) break;
      done += got;
    }
    *result = std::string_view(scratch, done);
    return true;
  }

 private:
  HANDLE handle_;
};

class Win32OutputFile final : public OutputFile {
 public:
  explicit Win32OutputFile(HANDLE handle) : handle_(handle) {}
  ~Win32OutputFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  bool Write(const char* data, size_t n) override {
    return WriteAll(handle_, data, n);
  }

  bool Close() override {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<RawInputFile> OpenRawInputFile(const char* path) {
  HANDLE handle = CreateFileA(path, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return nullptr;
  }
  uint64_t size =
      (uint64_t{info.nFileSizeHigh} << 32) | uint64_t{info.nFileSizeLow};
  if (size > 0 && size <= kLargestView) {
    HANDLE mapping =
        CreateFileMappingA(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping != nullptr) {
      void* base = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      CloseHandle(mapping);  // the view keeps the mapping alive
      if (base != nullptr) {
        CloseHandle(handle);
        return std::make_unique<Win32MappedFile>(static_cast<const char*>(base),
                                                 static_cast<size_t>(size));
      }
    }
  }
  return std::make_unique<HandleInputFile>(handle);
}

bool PathExists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

std::unique_ptr<OutputFile> CreateNewFile(const char* path) {
  HANDLE handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32OutputFile>(handle);
}

bool RemoveFile(const char* path) { return DeleteFileA(path) != 0; }

void PrepareLargeTable(void*, size_t) {}

void WriteStandardOutput(const char* data, size_t n) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) WriteAll(out, data, n);
}

}  // namespace qarvel
