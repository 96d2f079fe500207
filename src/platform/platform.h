// What the platform supplies: raw file reads at an offset, the existence
// test, exclusive creation of the output, and standard output. One POSIX
// and one Win32 implementation; nothing above this header knows which.
#ifndef QARVEL_PLATFORM_PLATFORM_H_
#define QARVEL_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace qarvel {

// A file open for reading, as raw bytes at any offset.
class RawInputFile {
 public:
  virtual ~RawInputFile() = default;

  // Reads up to `n` bytes from `offset`. On success sets `*result` to the
  // bytes read, which lie either in `scratch` (room for `n` bytes) or in
  // storage the file owns while it stays open, and returns true. `*result`
  // is shorter than `n` only at the end of the file. Returns false on a read
  // error.
  virtual bool ReadAt(uint64_t offset, size_t n, char* scratch,
                      std::string_view* result) = 0;

  // Hints that the bytes at `offset` will be read soon. May do nothing.
  virtual void Prefetch(uint64_t) {}
};

// Opens `path` for reading. Returns null when it cannot be opened or names
// a directory.
std::unique_ptr<RawInputFile> OpenRawInputFile(const char* path);

// True when the platform's attribute query for `path` succeeds, whatever
// the path names (a file, a directory, a dangling symbolic link). A failing
// query counts as absent.
bool PathExists(const char* path);

// A new file open for writing.
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Writes all `n` bytes. False on any failure (disk full, size limit, I/O).
  virtual bool Write(const char* data, size_t n) = 0;

  // Closes the file. False when closing reports a failure. Called once.
  virtual bool Close() = 0;
};

// Creates `path` as a new, empty file, failing (null) when anything already
// stands at the path or it cannot be created.
std::unique_ptr<OutputFile> CreateNewFile(const char* path);

// Removes the file at `path`. False when it could not.
bool RemoveFile(const char* path);

// Says that the zero-filled table at [base, base + size) is about to be
// filled from its start, so that the platform can back it with large pages
// and spare a fault per small page. Changes no byte; may do nothing.
void PrepareLargeTable(void* base, size_t size);

// Writes the bytes to standard output as they are: no byte is added or
// translated.
void WriteStandardOutput(const char* data, size_t n);

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_PLATFORM_H_
