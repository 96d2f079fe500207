// Reading a file by the text-mode rules:
//  - every CR byte (0x0D) is dropped, wherever it stands;
//  - an LF byte (0x0A) ends a line;
//  - the data end at the first 0x1A byte or at the end of the file; that
//    byte and everything after it are never read.
// A position is a byte offset in the file, counted over every byte, dropped
// CR bytes included.
#ifndef QARVEL_PLATFORM_TEXT_INPUT_H_
#define QARVEL_PLATFORM_TEXT_INPUT_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace qarvel {

class TextInput {
 public:
  // Opens `path` for reading from its start. Null when it cannot be opened
  // or names a directory.
  static std::unique_ptr<TextInput> Open(const char* path);

  explicit TextInput(std::unique_ptr<RawInputFile> file);

  // Reads the next line into `buffer` (`size` >= 2 bytes): stores at most
  // size - 1 bytes, stops after the first LF (which is stored), then appends
  // a NUL. Returns the number of bytes stored, 0 when there was nothing
  // left to store (end of the data), or -1 on a read error.
  int ReadLine(char* buffer, int size);

  // The position of the next byte ReadLine will look at.
  int64_t Tell() const { return view_offset_ + static_cast<int64_t>(next_); }

  // Reads `length` bytes of line text from `offset` by the same rules, apart
  // from ReadLine's position. Sets `*text` to them, either in `scratch`
  // (room for `length` bytes) or in storage this object owns until its next
  // call. Returns false when the data end first, an LF stands among them,
  // or the file cannot be read.
  bool ReadTextAt(int64_t offset, int length, char* scratch,
                  std::string_view* text);

  // Hints that ReadTextAt will soon read from `offset`.
  void Prefetch(int64_t offset) { file_->Prefetch(static_cast<uint64_t>(offset)); }

 private:
  // Moves the window to the next piece of the file. False on a read error.
  bool Advance();

  std::unique_ptr<RawInputFile> file_;
  std::unique_ptr<char[]> chunk_;  // room for ReadAt when it must copy
  std::string_view view_;          // the window of data being read
  int64_t view_offset_ = 0;        // file offset of view_[0]
  size_t next_ = 0;                // index in view_ of the next byte
  bool last_window_ = false;       // view_ reaches the end of the data
};

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_TEXT_INPUT_H_
