// The output of a UTF-16 input: its UTF-8 form, as the run holds it,
// written back in UTF-16 (reading/utf16.h reads it).
#ifndef QARVEL_OUTPUT_UTF16_OUTPUT_H_
#define QARVEL_OUTPUT_UTF16_OUTPUT_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace qarvel {

// Writes text in UTF-8 (WTF-8) form to `out` as UTF-16 in the given byte
// order, the byte-order mark first. A character may be cut between two
// writes.
class Utf16Output final : public OutputFile {
 public:
  Utf16Output(OutputFile& out, bool bigEndian) : out_(out), bigEndian_(bigEndian) {}

  bool write(const char* data, size_t n) override;

 private:
  // Writes the characters from p[i] on while neither the bytes nor the
  // room can run out in a step: runs of ASCII at once, each other
  // character alone. Returns where it stopped.
  size_t writeRun(const unsigned char* p, size_t i, size_t n);

  // Writes the one character at p[*i], flushing where the buffer is full,
  // or keeps its start where the bytes end before it does; moves `*i`
  // past it. False when a write failed.
  bool writeCharacter(const unsigned char* p, size_t* i, size_t n);

  // Appends `unit`, flushing the buffer first where it is full. False
  // when a write failed.
  bool put(uint32_t unit);

  // Appends code point `code` as one unit or a surrogate pair, as put().
  bool putCode(uint32_t code);

  // Appends `unit` to the buffer, which has room for it.
  void putUnit(uint32_t unit) {
    const auto high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    buffer_[used_++] = bigEndian_ ? high : low;
    buffer_[used_++] = bigEndian_ ? low : high;
  }

  bool flush();

  OutputFile& out_;
  const bool bigEndian_;
  bool markWritten_ = false;
  unsigned char partial_[4];  // the start of a character cut by a write
  size_t partialSize_ = 0;
  char buffer_[64 << 10];
  size_t used_ = 0;
};

}  // namespace qarvel

#endif  // QARVEL_OUTPUT_UTF16_OUTPUT_H_
