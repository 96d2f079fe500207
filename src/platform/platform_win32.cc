// The platform on Windows (Win32 API, ANSI code page paths).
#include <windows.h>

#include "platform/platform.h"

namespace qarvel {
namespace {

// Writes all `n` bytes to `handle`. False on any failure.
bool WriteAll(HANDLE handle, const char* data, size_t n) {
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

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

constexpr intptr_t kNoHandle = -1;  // INVALID_HANDLE_VALUE

}  // namespace

// A write to a closed pipe or a full disk fails with an error already.
void PrepareProcess() {}

bool InputFile::Open(const char* path) {
  Close();
  HANDLE handle = CreateFileA(path, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // Only a file on disk: no pipe, console or other device.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  return true;
}

void InputFile::Close() {
  if (handle_ != kNoHandle) CloseHandle(Handle(handle_));
  handle_ = kNoHandle;
}

int64_t InputFile::ReadAt(uint64_t offset, char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    OVERLAPPED at = {};
    uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    size_t left = n - done;
    DWORD want = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(Handle(handle_), buffer + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

int64_t InputFile::Size() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Handle(handle_), &size)) return -1;
  return static_cast<int64_t>(size.QuadPart);
}

bool PathExists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool NewFile::Create(const char* path) {
  Close();
  HANDLE handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(handle);
  return true;
}

bool NewFile::Write(const char* data, size_t n) {
  return WriteAll(Handle(handle_), data, n);
}

bool NewFile::Close() {
  if (handle_ == kNoHandle) return true;
  HANDLE handle = Handle(handle_);
  handle_ = kNoHandle;
  return CloseHandle(handle) != 0;
}

bool RemoveFile(const char* path) { return DeleteFileA(path) != 0; }

void PrepareLargeTable(void*, size_t) {}

void FaultInForWrite(void*, size_t) {}

char* AllocateBuffer(size_t size) {
  return static_cast<char*>(VirtualAlloc(nullptr, size == 0 ? 1 : size,
                                         MEM_RESERVE | MEM_COMMIT,
                                         PAGE_READWRITE));
}

void FreeBuffer(char* buffer, size_t) {
  if (buffer != nullptr) VirtualFree(buffer, 0, MEM_RELEASE);
}

void WriteStandardOutput(const char* data, size_t n) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) WriteAll(out, data, n);
}

}  // namespace qarvel
