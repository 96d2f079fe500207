/*
 * Converts test text between UTF-8 and Shift_JIS one character at a time, with a Unicode code
 * point as the step between, and widens ASCII within UTF-8 text. Both converters throw at the
 * first character they cannot map, so a caller never gets a partial result.
 */
#include "testing/shift_jis.h"

#include <cstdint>
#include <stdexcept>

#include "chars/japanese.h"
#include "chars/shift_jis.h"
#include "chars/unicode.h"

namespace qarvel::testing {

std::string toShiftJis(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = utf8CharacterLength(utf8.substr(i));
    if (length == 0) throw std::invalid_argument("not UTF-8: " + std::string(utf8));
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data() + i);
    uint16_t code = 0;
    if (!chars::shiftJisOf(decodeUtf8(p, length), &code)) {
      throw std::invalid_argument("no Shift_JIS form for " + std::string(utf8.substr(i, length)));
    }
    // A code above 0xFF is a pair, lead byte first: 0x955C goes out as 0x95 then 0x5C, while 0xB1
    // goes out as one byte.
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    i += length;
  }
  return out;
}

std::string fromShiftJis(std::string_view sjis) {
  std::string out;
  for (size_t i = 0; i < sjis.size();) {
    // Unsigned, because a plain char may be signed and 0x95 would then widen to a negative number
    // and spoil the code built from it.
    const auto byte = static_cast<unsigned char>(sjis[i]);
    char32_t character = 0;
    // A byte that stands for nothing alone leads a pair.
    if (chars::unicodeOfShiftJis(byte, &character)) {
      i += 1;
    } else if (i + 1 < sjis.size() &&
               chars::unicodeOfShiftJis(
                   static_cast<uint16_t>(byte << 8 | static_cast<unsigned char>(sjis[i + 1])),
                   &character)) {
      i += 2;
    } else {
      throw std::invalid_argument("no character at byte " + std::to_string(i) + " of the Shift_JIS text");
    }
    char bytes[4];
    out.append(bytes, encodeUtf8(character, bytes));
  }
  return out;
}

std::string widen(std::string_view text, size_t step) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // `step` must not be 0, since it divides here. With step 2, "abc" has a and c widened and b
    // kept. Bytes of multi-byte characters lie outside the range, whether char is signed or not,
    // and are copied unchanged.
    if (i % step != 0 || c < ' ' || c > '~') {
      out += c;
      continue;
    }
    char bytes[4];
    out.append(bytes, encodeUtf8(c == ' ' ? chars::kIdeographicSpace
                                          : chars::kFullWidthOffset + static_cast<char32_t>(c),
                                 bytes));
  }
  return out;
}

}  // namespace qarvel::testing
