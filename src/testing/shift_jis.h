// Test text in Shift_JIS: tests write their text in UTF-8 and run it in
// both forms. Code page 932 as Windows has it (the chars module's table).
#ifndef QARVEL_TESTING_SHIFT_JIS_H_
#define QARVEL_TESTING_SHIFT_JIS_H_

#include <string>
#include <string_view>

namespace qarvel::testing {

// The Shift_JIS bytes of UTF-8 text. Throws std::invalid_argument for
// bytes that are not UTF-8 and for a character that code page 932 does
// not have, so that a mistake in a test's text fails that test.
std::string toShiftJis(std::string_view utf8);

// The UTF-8 bytes of Shift_JIS text. Throws std::invalid_argument for a
// byte or a pair that stands for no character.
std::string fromShiftJis(std::string_view sjis);

// `text` with its ASCII characters written in full width, as an office
// user types them with the input method on: each of ! to ~ as its form
// U+FF01..U+FF5E, the space as U+3000, in UTF-8 (toShiftJis gives the
// Shift_JIS). Other characters stay. With `step` n, only every n-th
// character is widened, the first among them: the text then mixes both.
std::string widen(std::string_view text, size_t step = 1);

}  // namespace qarvel::testing

#endif  // QARVEL_TESTING_SHIFT_JIS_H_
