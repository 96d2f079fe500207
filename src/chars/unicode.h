// Unicode as the tool reads and writes it: UTF-8 sequences (WTF-8 where a
// lone surrogate of UTF-16 stands alone) and UTF-16 surrogate pairs. The
// one copy of these rules, for reading, the platform, the messages, field
// names and Windows' rules alike; header-only, it needs no system call.
#ifndef QARVEL_CHARS_UNICODE_H_
#define QARVEL_CHARS_UNICODE_H_

#include <cstddef>
#include <string_view>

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

// Whether a UTF-8 reading takes the three-byte forms of the surrogates
// D800..DFFF. Text is UTF-8 and has none; the names of Windows files may
// hold a lone surrogate, which the tool carries as WTF-8 (windows_rules.h).
enum class Surrogates { REJECTED, TAKEN };

// The length of the whole, valid UTF-8 character at the start of `text`:
// 1 to 4, or 0 where none starts there (an empty text, a byte that starts
// no sequence, a sequence cut short or broken, an overlong form such as
// E0 80 80 or F0 80 80 80, a code point past U+10FFFF, and a surrogate
// unless `surrogates` takes them). The one reading of UTF-8 bytes.
constexpr size_t utf8CharacterLength(std::string_view text,
                                     Surrogates surrogates = Surrogates::REJECTED) {
  if (text.empty()) return 0;
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const size_t length = utf8SequenceLength(byte(0));
  if (length <= 1 || text.size() < length) return length == 1 ? 1 : 0;
  // The second byte's range is where the lead byte alone does not rule out
  // the overlong forms, the surrogates and what lies past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  switch (byte(0)) {
    case 0xE0: low = 0xA0; break;
    case 0xED: high = surrogates == Surrogates::TAKEN ? 0xBF : 0x9F; break;
    case 0xF0: low = 0x90; break;
    case 0xF4: high = 0x8F; break;
    default: break;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  return length;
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

#endif  // QARVEL_CHARS_UNICODE_H_
