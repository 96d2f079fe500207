// The Japanese order of texts, the order of the `j` key: the order a
// Japanese reader expects of names, readings (フリガナ) and mixed text,
// the same whether a text comes in Shift_JIS or in UTF-8 (a UTF-16 file is
// read in its UTF-8 form).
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
// its NUL included.
constexpr size_t japaneseSortKeyBound(size_t textBytes) { return 8 * textBytes + 8; }

// Writes the sort key of `text`, read in `encoding`, to `out` (room for
// japaneseSortKeyBound(text.size()) bytes): bytes none of which is NUL,
// then a NUL, so that a key that is the start of another orders first.
// Returns the bytes written, the NUL included.
size_t japaneseSortKey(std::string_view text, TextEncoding encoding, unsigned char* out);

// -1, 0 or +1: `a` before, equal to or after `b` in the Japanese order,
// both read in `encoding`.
int compareJapanese(std::string_view a, std::string_view b, TextEncoding encoding);

}  // namespace qarvel

#endif  // QARVEL_COLLATION_JAPANESE_ORDER_H_
