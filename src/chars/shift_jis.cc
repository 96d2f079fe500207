/*
 * Both conversions are binary searches over separately sorted tables, one ordered by code and one
 * by character, so each has to search the table sorted by its own key.
 */
#include "chars/shift_jis.h"

#include <algorithm>
#include <span>

#include "chars/shift_jis_table.h"

namespace qarvel::chars {

bool unicodeOfShiftJis(uint16_t code, char32_t* character) {
  const std::span<const table::CodePair> pairs = table::byCode();
  const auto at = std::lower_bound(pairs.begin(), pairs.end(), code,
                                   [](const table::CodePair& pair, uint16_t c) { return pair.code < c; });
  // lower_bound gives the first entry not below `code`: for 0x81, a lead byte alone, that is a
  // later code, so the lookup fails and *character keeps its value.
  if (at == pairs.end() || at->code != code) return false;
  *character = at->character;
  return true;
}

bool shiftJisOf(char32_t character, uint16_t* code) {
  const std::span<const table::CodePair> pairs = table::byCharacter();
  const auto at = std::lower_bound(pairs.begin(), pairs.end(), character,
                                   [](const table::CodePair& pair, char32_t c) { return pair.character < c; });
  if (at == pairs.end() || at->character != character) return false;
  *code = at->code;
  return true;
}

}  // namespace qarvel::chars
