// Text files in UTF-16, as spreadsheets save "Unicode Text": read in their
// UTF-8 form, so that the reading rules, the keys and the sort serve them
// as they are, and written back in UTF-16 of the same byte order
// (output/utf16_output.h). Every
// code unit is kept: one of a surrogate pair that stands alone takes the
// generalised form of UTF-8 that encodes a surrogate like any other code
// point (WTF-8), so that every sequence of code units comes back
// unchanged.
#ifndef QARVEL_READING_UTF16_H_
#define QARVEL_READING_UTF16_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace qarvel {

// How a file's text is encoded, by its first bytes.
enum class Encoding {
  BYTES,    // as it is, whatever the bytes
  UTF16LE,  // starts with FF FE
  UTF16BE,  // starts with FE FF
};

// The encoding of `file`, by its first two bytes (BYTES where it cannot
// be read).
Encoding encodingOf(RawInputFile& file);

// A UTF-16 file (its byte-order mark first) read as its UTF-8 form,
// without the mark. Offsets are the UTF-8 form's. Reads go front to back:
// one that starts anywhere but where the last one ended starts over from
// the start of the file.
class Utf16InputFile final : public RawInputFile {
 public:
  Utf16InputFile(RawInputFile& file, bool bigEndian) : file_(file), bigEndian_(bigEndian) {}

  // Whether the bytes after the mark make whole code units.
  bool whole() { return file_.size() >= 2 && (file_.size() - 2) % 2 == 0; }

  int64_t readAt(uint64_t offset, char* buffer, size_t n) override;

  // At least the size of the UTF-8 form (a code unit takes at most three
  // bytes of it), for reading it whole; -1 when the file's size cannot be
  // told.
  int64_t size() override;

 private:
  // Converts code units into buffer[0..n-1]; returns the bytes written,
  // fewer only at the end of the file, or -1 on a read error.
  int64_t convert(char* buffer, size_t n);

  // Makes `count` code units (1 or 2) available at unit_; false at the
  // end of the file or on a read error (failed_).
  bool fill(size_t count);

  uint32_t unitAt(size_t i) const;

  RawInputFile& file_;
  const bool bigEndian_;
  uint64_t rawNext_ = 2;     // the file offset of the next byte to read
  uint64_t produced_ = 0;    // UTF-8 bytes handed out so far
  char raw_[64 << 10];
  size_t unit_ = 0, end_ = 0;  // unconverted bytes in raw_
  char pending_[4];          // a character's bytes that did not fit
  size_t pendingSize_ = 0, pendingNext_ = 0;
  bool failed_ = false;
};

}  // namespace qarvel

#endif  // QARVEL_READING_UTF16_H_
