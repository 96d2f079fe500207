#include "reading/text_encoding.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "chars/unicode.h"
#include "reading/quoting.h"

namespace qarvel {

namespace {

constexpr size_t kReadSize = size_t{64} << 10;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Whether `bytes`, shorter than the UTF-8 sequence its first byte starts,
// are the start of one: a lead byte and continuation bytes.
bool startsUtf8Character(std::string_view bytes) {
  const size_t length = utf8SequenceLength(static_cast<unsigned char>(bytes[0]));
  if (length < 2 || bytes.size() >= length) return false;
  for (size_t k = 1; k < bytes.size(); ++k) {
    if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80) return false;
  }
  return true;
}

}  // namespace

TextEncoding textEncodingOf(RawInputFile& input, Encoding encoding) {
  if (encoding != Encoding::BYTES) return TextEncoding::UTF8;
  // Room for a read, and before it the bytes of a character that the
  // last read cut (3 at most).
  constexpr size_t kCarryRoom = 4;
  const std::unique_ptr<char[]> buffer(new char[kCarryRoom + kReadSize]);
  char* const room = buffer.get() + kCarryRoom;
  uint64_t offset = 0;    // of the next read
  size_t carried = 0;     // bytes of a cut character before `room`
  uint64_t sampleEnd = UINT64_MAX;  // file offset where the sample ends, once it starts
  for (;;) {
    const int64_t got = input.readAt(offset, room, kReadSize);
    if (got < 0) return TextEncoding::SHIFT_JIS;
    std::string_view bytes(room - carried, carried + static_cast<size_t>(got));
    const uint64_t start = offset - carried;  // file offset of bytes[0]
    bool last = static_cast<size_t>(got) < kReadSize;
    if (const size_t end = bytes.find('\x1A'); end != std::string_view::npos) {
      bytes = bytes.substr(0, end);
      last = true;
    }
    if (offset == 0 && bytes.starts_with(kByteOrderMark)) return TextEncoding::UTF8;
    size_t i = 0;
    while (i < bytes.size()) {
      if (start + i >= sampleEnd) return TextEncoding::UTF8;
      if (static_cast<unsigned char>(bytes[i]) < 0x80) {
        ++i;
        // ASCII eight bytes at a time: a large file may hold nothing else.
        for (uint64_t word = 0; i + sizeof word <= bytes.size(); i += sizeof word) {
          std::memcpy(&word, bytes.data() + i, sizeof word);
          if ((word & kHighBits) != 0) break;
        }
        continue;
      }
      if (sampleEnd == UINT64_MAX) sampleEnd = start + i + kEncodingSample;
      const size_t length = utf8CharacterLength(bytes.substr(i));
      if (length > 0) {
        i += length;
        continue;
      }
      // A character cut by the read's end goes on in the next read; one cut
      // by the data's end, as one cut by the sample's, is no fault.
      if (!startsUtf8Character(bytes.substr(i))) return TextEncoding::SHIFT_JIS;
      break;
    }
    if (last) return sampleEnd == UINT64_MAX ? TextEncoding::SHIFT_JIS : TextEncoding::UTF8;
    carried = bytes.size() - i;
    std::memmove(room - carried, bytes.data() + i, carried);
    offset += static_cast<uint64_t>(got);
  }
}

}  // namespace qarvel
