// The Japanese order of texts, the order of the `j` key: the order a
// Japanese reader expects of names, readings (フリガナ) and mixed text,
// that of JIS X 4061, the same whether a text comes in Shift_JIS or in
// UTF-8 (a UTF-16 file is read in its UTF-8 form).
//
// Texts are compared character class by class: blanks, symbols, digits,
// Latin, Greek, Cyrillic, kana, the kanji of JIS X 0208, other kanji,
// everything else. Full-width ASCII and half-width katakana are their
// usual forms; Latin letters compare without case first; kana by the
// gojuon, hiragana = katakana, small = large, voiced and semi-voiced =
// plain; ー after a kana is that kana's vowel, ゝ ヽ after one that kana
// again (ゞ ヾ voiced). Symbols follow the order of their JIS X 0208
// codes, the kanji of JIS X 0208 their codes (level 1 by reading, then
// level 2 by radical), other kanji their code points. Ties are broken
// level by level: voicing and accents, then small kana, ー ゝ as read and
// case, then kana type (hiragana first) and width (the narrow form first),
// then the text's bytes.
//
// Bytes that are not a character of the encoding order after every
// character, by their values. A last character cut short by the end of
// the text (a field cut at its limit) is left out, so that the text orders
// right after the same text without it.
//
// A text's order is given by its sort key: bytes whose order as unsigned
// bytes is the texts' order. Two texts' keys are equal only where the
// texts' bytes are, so the order is total and the same on every platform.
#ifndef QARVEL_COLLATION_JAPANESE_ORDER_H_
#define QARVEL_COLLATION_JAPANESE_ORDER_H_

#include <cstddef>
#include <string_view>

namespace qarvel {

// How a text's bytes are read.
enum class TextEncoding { SHIFT_JIS, UTF8 };

// The most bytes japaneseSortKey writes for a text of `textBytes` bytes,
// its NUL included. A key is mostly from 1.5 to 2.5 times its text's
// bytes; the bound is for the worst, bytes that are not text.
constexpr size_t japaneseSortKeyBound(size_t textBytes) { return 8 * textBytes + 8; }

// Writes the sort key of `text`, read in `encoding`, to `out` (room for
// japaneseSortKeyBound(text.size()) bytes): bytes none of which is NUL,
// then a NUL, so that a key that is the start of another orders first.
// Returns the bytes written, the NUL included. Safe on several threads at
// once; beyond the Shift_JIS arrays that the first Shift_JIS key makes, it
// allocates nothing for a text of up to 1024 bytes.
size_t japaneseSortKey(std::string_view text, TextEncoding encoding, unsigned char* out);

// -1, 0 or +1: `a` before, equal to or after `b` in the Japanese order,
// both read in `encoding`.
int compareJapanese(std::string_view a, std::string_view b, TextEncoding encoding);

}  // namespace qarvel

#endif  // QARVEL_COLLATION_JAPANESE_ORDER_H_
