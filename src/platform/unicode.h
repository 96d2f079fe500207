// Unicode as the tool reads and writes it: UTF-8 sequences (WTF-8 where a
// lone surrogate of UTF-16 stands alone) and UTF-16 surrogate pairs. The
// one copy of these rules, for reading, the platform, the messages and
// Windows' rules alike; it needs no system call.
#ifndef QARVEL_PLATFORM_UNICODE_H_
#define QARVEL_PLATFORM_UNICODE_H_

#include <cstddef>

namespace qarvel {

// The first code point written as a surrogate pair in UTF-16, and as four
// bytes in UTF-8.
constexpr char32_t kFirstSupplementary = 0x10000;

// The length of the UTF-8 sequence whose first byte is `lead`: 1 to 4, or 0
// for a byte that starts none (a continuation byte 80 to BF, C0 and C1,
// which only overlong forms start, and F5 to FF, beyond U+10FFFF).
constexpr size_t utf8SequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

// The UTF-8 (WTF-8) bytes of code point `c` (at most U+10FFFF) into `out`;
// returns how many, 1 to 4.
inline size_t encodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < kFirstSupplementary) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The code point of the `length`-byte sequence at `p`, `length` as
// utf8SequenceLength gives it; with any other length, the byte at `p`.
// Checks nothing of the bytes that follow the first.
inline char32_t decodeUtf8(const unsigned char* p, size_t length) {
  switch (length) {
    case 2: return (char32_t{p[0]} & 0x1F) << 6 | (p[1] & 0x3F);
    case 3: return (char32_t{p[0]} & 0x0F) << 12 | (char32_t{p[1]} & 0x3F) << 6 | (p[2] & 0x3F);
    case 4:
      return (char32_t{p[0]} & 0x07) << 18 | (char32_t{p[1]} & 0x3F) << 12 |
             (char32_t{p[2]} & 0x3F) << 6 | (p[3] & 0x3F);
    default: return p[0];
  }
}

// Whether a UTF-16 code unit is the first (high) or second (low) half of
// a surrogate pair.
constexpr bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point of the pair `high`, `low`.
constexpr char32_t fromSurrogates(char32_t high, char32_t low) {
  return kFirstSupplementary + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The pair that writes code point `c` (U+10000 or above) in UTF-16.
constexpr char16_t highSurrogateOf(char32_t c) {
  return static_cast<char16_t>(0xD800 + ((c - kFirstSupplementary) >> 10));
}
constexpr char16_t lowSurrogateOf(char32_t c) {
  return static_cast<char16_t>(0xDC00 + ((c - kFirstSupplementary) & 0x3FF));
}

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_UNICODE_H_
