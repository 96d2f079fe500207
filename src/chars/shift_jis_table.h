// The Shift_JIS table as the build writes it (make_shift_jis_table.py);
// shift_jis.cc alone reads it.
#ifndef QARVEL_CHARS_SHIFT_JIS_TABLE_H_
#define QARVEL_CHARS_SHIFT_JIS_TABLE_H_

#include <cstdint>
#include <span>

namespace qarvel::chars::table {

// A code (a single byte, or lead * 256 + trail) and its character.
struct CodePair {
  uint16_t code;
  char32_t character;
};

// Every code that stands for a character, in the order of the codes.
std::span<const CodePair> byCode();

// Every character the code page writes, with the one code it is written
// as, in the order of the characters. Some characters share a code (U+2212
// MINUS SIGN is written as the code of U+FF0D), so this is not the
// reverse of byCode.
std::span<const CodePair> byCharacter();

}  // namespace qarvel::chars::table

#endif  // QARVEL_CHARS_SHIFT_JIS_TABLE_H_
