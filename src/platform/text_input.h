// Reading a file by the text-mode rules:
//  - every CR byte (0x0D) is dropped, wherever it stands;
//  - an LF byte (0x0A) ends a line;
//  - the data end at the first 0x1A byte or at the end of the file; that
//    byte and everything after it are never read.
// A position is a byte offset in the file, counted over every byte, dropped
// CR bytes included.
#ifndef QARVEL_PLATFORM_TEXT_INPUT_H_
#define QARVEL_PLATFORM_TEXT_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace qarvel {

// Reads a file's lines from its start, front to back: in place where the
// file holds its bytes in memory, else through a buffer of its own.
class TextInput {
 public:
  explicit TextInput(RawInputFile& file) : file_(file) {}
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Reads the next line into `buffer` (`size` >= 2 bytes): stores at most
  // size - 1 bytes, stops after the first LF (which is stored), then appends
  // a NUL. Returns the number of bytes stored, 0 when there was nothing
  // left to store (end of the data), or -1 on a read error. Where
  // `firstNul` is given, sets it to the index of the first NUL byte among
  // those stored, or -1 when there is none.
  int readLine(char* buffer, int size, int* firstNul = nullptr);

  // The position of the next byte readLine will look at.
  int64_t tell() const { return window_offset_ + static_cast<int64_t>(next_); }

 private:
  // Each page of the window costs a fault the first time it is filled (on
  // some virtual machines a dear one); 64 KiB reads take few calls even so.
  static constexpr size_t kWindowSize = size_t{64} << 10;

  // Makes the next stretch of the file the window: the bytes the file
  // holds in memory, read in place, or the next kWindowSize read into
  // buffer_. False on a read error.
  bool advance();

  RawInputFile& file_;
  const char* window_ = buffer_;  // the data, in buffer_ or the file's memory
  int64_t window_offset_ = 0;     // file offset of window_[0]
  size_t size_ = 0;               // bytes of data in window_
  size_t next_ = 0;               // index in window_ of the next byte
  const char* readable_ = buffer_;  // the end of the bytes that may be read
  bool last_window_ = false;      // window_ reaches the end of the data
  char buffer_[kWindowSize];
};

// A file held in memory: read at any offset from a copy of it, taken
// whole by take() where memory allows, and straight from the file where
// the copy does not hold the bytes. Reading the input through it in both
// passes reads it from the file once, and the copy pass sees the very
// bytes that the load pass did.
class FileCopy final : public RawInputFile {
 public:
  explicit FileCopy(RawInputFile& file) : file_(file) {}
  ~FileCopy() override;
  FileCopy(const FileCopy&) = delete;
  FileCopy& operator=(const FileCopy&) = delete;

  // Copies the whole file, as far as it still holds bytes once read, where
  // memory can be had for it; reads are served from the file itself where
  // it cannot.
  void take();

  // As RawInputFile::readAt: from the copy where it holds the bytes.
  int64_t readAt(uint64_t offset, char* buffer, size_t n) override;

  int64_t size() override { return file_.size(); }

  std::string_view held(uint64_t offset) const override {
    if (offset >= copy_size_) return {};
    return {copy_ + offset, copy_size_ - static_cast<size_t>(offset)};
  }

  // Reads `length` bytes of line text from `offset` by the reading rules.
  // Sets `*text` to them, either in `scratch` (room for `length` bytes) or
  // in the copy of the file. Returns false when the data end first, an LF
  // or 0x1A byte stands among them, or the file cannot be read.
  bool readTextAt(int64_t offset, int length, char* scratch,
                  std::string_view* text);

  // Hints that readTextAt will soon read from `offset`.
  void prefetch(int64_t offset) const {
    if (static_cast<uint64_t>(offset) < copy_size_) {
      __builtin_prefetch(copy_ + offset);
    }
  }

 private:
  RawInputFile& file_;
  char* copy_ = nullptr;
  size_t copy_size_ = 0;     // bytes of the file in copy_
  size_t allocated_ = 0;
};

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_TEXT_INPUT_H_
