// Japanese character facts that the tool reads text by, in Shift_JIS (code
// page 932) and UTF-8 alike: the one copy, for numbers and dates (VELDRA
// and the date keys), field names and the platform's texts.
//
// The rule for full width: each full-width form of an ASCII character
// (U+FF01..U+FF5E, ！ to ～) stands for that character (U+FF01 + n for
// 0x21 + n), and so do the ideographic space U+3000 for the space and the
// minus sign U+2212 for '-'. An office user who types with the input
// method on gets the full-width form of what they mean.
//
// Header-only and free of dependencies: VELDRA is built from its own
// source and this header alone.
#ifndef QARVEL_CHARS_JAPANESE_H_
#define QARVEL_CHARS_JAPANESE_H_

#include <cstddef>

namespace qarvel::chars {

// Shift_JIS: the bytes that start a two-byte character, and those that
// end one (the second may lie in the ASCII range, 0x5C among them).
constexpr bool isShiftJisLead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
constexpr bool isShiftJisTrail(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// Blanks, in numbers and dates: C's white space (isspace in the "C"
// locale: space, TAB, LF, VT, FF, CR), which C's own reading of a number
// skips, and the ideographic space U+3000, which narrowAt reads as a
// space. (Where a TAB separates fields, it ends one instead.)
constexpr bool isAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char32_t kIdeographicSpace = U'\u3000';
constexpr char32_t kMinusSign = U'\u2212';
constexpr char32_t kFirstFullWidth = U'\uFF01';  // ！ for !
constexpr char32_t kLastFullWidth = U'\uFF5E';   // ～ for ~
constexpr char32_t kFullWidthOffset = kFirstFullWidth - U'!';

// The ASCII character that `c` stands for by the rule above; 0 for any
// other character (and for ASCII itself).
constexpr char asciiOfWide(char32_t c) {
  if (c >= kFirstFullWidth && c <= kLastFullWidth) return static_cast<char>(c - kFullWidthOffset);
  if (c == kIdeographicSpace) return ' ';
  if (c == kMinusSign) return '-';
  return 0;
}

namespace detail {

// Row 0x81 of Shift_JIS holds the space and the full-width signs.
struct Row81 {
  char ascii[256] = {};  // by trail byte

  constexpr Row81() {
    constexpr struct {
      unsigned char trail;
      char ascii;
    } kForms[] = {
        {0x40, ' '}, {0x43, ','}, {0x44, '.'}, {0x46, ':'}, {0x47, ';'}, {0x48, '?'},
        {0x49, '!'}, {0x4D, '`'}, {0x4F, '^'}, {0x51, '_'}, {0x5E, '/'}, {0x5F, '\\'},
        {0x60, '~'}, {0x62, '|'}, {0x69, '('}, {0x6A, ')'}, {0x6D, '['}, {0x6E, ']'},
        {0x6F, '{'}, {0x70, '}'}, {0x7B, '+'}, {0x7C, '-'}, {0x81, '='}, {0x83, '<'},
        {0x84, '>'}, {0x90, '$'}, {0x93, '%'}, {0x94, '#'}, {0x95, '&'}, {0x96, '*'},
        {0x97, '@'},
    };
    for (const auto& form : kForms) ascii[form.trail] = form.ascii;
  }
};

inline constexpr Row81 kRow81;

}  // namespace detail

// The ASCII character that the Shift_JIS character `lead` `trail` stands
// for by the rule above; 0 for any other. 0x817C is both － and −. The
// quotes ＂ and ＇ have two codes each: IBM's (FA57, FA56), which Windows
// writes, and NEC's selection of them (EEFC, EEFB).
constexpr char asciiOfShiftJis(unsigned char lead, unsigned char trail) {
  switch (lead) {
    case 0x81: return detail::kRow81.ascii[trail];
    case 0x82:
      if (trail >= 0x4F && trail <= 0x58) return static_cast<char>('0' + (trail - 0x4F));
      if (trail >= 0x60 && trail <= 0x79) return static_cast<char>('A' + (trail - 0x60));
      if (trail >= 0x81 && trail <= 0x9A) return static_cast<char>('a' + (trail - 0x81));
      return 0;
    case 0xEE: return trail == 0xFB ? '\'' : trail == 0xFC ? '"' : 0;
    case 0xFA: return trail == 0x56 ? '\'' : trail == 0x57 ? '"' : 0;
    default: return 0;
  }
}

// A wide character read as ASCII: the character, and its length in bytes.
struct Narrow {
  char ascii;  // 0 where the bytes start no such character
  int length;  // 2 (Shift_JIS) or 3 (UTF-8); 0 with no character
};

// The character at `p` that stands for an ASCII one by the rule above, in
// UTF-8 or Shift_JIS: U+FF01..U+FF5E are EF BC 81..EF BD 9E, U+3000 E3 80
// 80, U+2212 E2 88 92. Reads at most `size` bytes, byte by byte from the
// first, and none past a NUL, which no such character holds. Where the
// bytes would be read either way (E3 80 80 is also a Shift_JIS pair and a
// byte 0x80), UTF-8 is taken.
constexpr Narrow narrowAt(const unsigned char* p, size_t size) {
  if (size < 2 || p[0] < 0x80) return {0, 0};
  if (size >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
    char32_t c = 0;
    if (p[0] == 0xEF || p[0] == 0xE3 || p[0] == 0xE2) {
      c = (char32_t{p[0]} & 0x0F) << 12 | (char32_t{p[1]} & 0x3F) << 6 | (p[2] & 0x3F);
    }
    const char ascii = asciiOfWide(c);
    if (ascii != 0) return {ascii, 3};
  }
  const char ascii = asciiOfShiftJis(p[0], p[1]);
  return ascii != 0 ? Narrow{ascii, 2} : Narrow{0, 0};
}
inline Narrow narrowAt(const char* p, size_t size) {
  return narrowAt(reinterpret_cast<const unsigned char*>(p), size);
}

}  // namespace qarvel::chars

#endif  // QARVEL_CHARS_JAPANESE_H_
