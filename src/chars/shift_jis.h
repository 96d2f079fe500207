// Shift_JIS as Windows' code page 932 has it: JIS X 0208, the half-width
// katakana, the NEC and IBM extensions and the user-defined area. The
// project's one Shift_JIS table, made at build time from Python's cp932
// codec.
#ifndef QARVEL_CHARS_SHIFT_JIS_H_
#define QARVEL_CHARS_SHIFT_JIS_H_

#include <cstdint>

namespace qarvel::chars {

// The character that Shift_JIS `code` stands for: a single byte as
// itself (0x00..0xFF), a pair of bytes as lead * 256 + trail. False where
// the code stands for none (a lead byte alone, a pair with no character).
bool unicodeOfShiftJis(uint16_t code, char32_t* character);

// The Shift_JIS code that writes `character`, as unicodeOfShiftJis takes
// it; where several codes stand for the character, the one Windows
// writes. False for a character that code page 932 does not have.
bool shiftJisOf(char32_t character, uint16_t* code);

}  // namespace qarvel::chars

#endif  // QARVEL_CHARS_SHIFT_JIS_H_
