// The Japanese order's weights as the build writes them
// (make_collation_table.py); japanese_order.cc alone reads them.
//
// Each character of the Basic Multilingual Plane has a 32-bit entry:
//   bits 16..31  primary weight: below 0x100 one key byte, else two (the
//                lead byte, then 0x02..0xFF); 0 where the order places the
//                character by its code point (kinds OTHER, KANJI_OUTSIDE)
//                or it has none (kinds IGNORABLE, MARK with no character
//                of its own);
//   bits 12..15  secondary weight (1: no mark; 2, 3: voiced, semi-voiced;
//                4 and up: accents);
//   bits 8..11   tertiary weight (see japanese_order.cc);
//   bits 5..7    variant: the rank of the character's code point among
//                those of the same three weights (1 for the first);
//   bits 1..4    Kind;
//   bit 0        twin: another character or Shift_JIS code shares every
//                weight, so the text's bytes must settle a tie.
#ifndef QARVEL_COLLATION_COLLATION_TABLE_H_
#define QARVEL_COLLATION_COLLATION_TABLE_H_

#include <cstdint>

namespace qarvel::collation::table {

enum Kind : uint8_t {
  OTHER,               // by code point
  PLAIN,               // its weights as they stand
  HIRAGANA,            // a kana letter, hiragana
  KATAKANA,            // a kana letter, katakana (either width)
  PROLONGED,           // ー ｰ: after a kana letter, its vowel
  ITERATION_HIRAGANA,  // ゝ ゞ: after a hiragana letter, that letter again
  ITERATION_KATAKANA,  // ヽ ヾ: after a katakana letter, that letter again
  MARK,                // a combining mark: the secondary weight of the letter before
  IGNORABLE,           // no weight: control and format characters
  KANJI_OUTSIDE,       // a kanji outside JIS X 0208: by code point, after those of JIS X 0208
};

// Weights that the order gives as well as the table (the table's maker
// reads them here).
constexpr uint8_t kCommonSecondary = 1;
constexpr uint8_t kVoicedSecondary = 2;
constexpr uint8_t kSemiVoicedSecondary = 3;
constexpr uint8_t kFirstAccentSecondary = 4;
// Tertiary: ー read as a vowel, then small kana (one more with a
// half-width voiced mark), ゝ ヽ read as the kana before, then the common
// weight (lower case, kana, everything else; one more with a half-width
// voiced mark and for a compatibility form such as ① ⅰ), capitals (one
// more for a compatibility form), the final sigma.
constexpr uint8_t kProlongedTertiary = 1;
constexpr uint8_t kSmallTertiary = 2;
constexpr uint8_t kIterationTertiary = 4;
constexpr uint8_t kCommonTertiary = 6;
constexpr uint8_t kUpperTertiary = 8;
constexpr uint8_t kFinalSigmaTertiary = 10;
constexpr uint8_t kCommonVariant = 1;

extern const uint8_t kBlockOf[256];
extern const uint32_t kBlocks[][256];
// The primary of the vowel (あいうえお) of each kana primary; 0 for none.
extern const uint8_t kVowel[256];

inline uint32_t entryOf(char16_t character) {
  return kBlocks[kBlockOf[character >> 8]][character & 0xFF];
}

}  // namespace qarvel::collation::table

#endif  // QARVEL_COLLATION_COLLATION_TABLE_H_
