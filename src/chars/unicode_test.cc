#include "chars/unicode.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/windows_rules.h"

namespace qarvel {
namespace {

// One reading of UTF-8 bytes: what utf8CharacterLength takes, with and
// without the surrogates, is what Windows' rules take as a name.
TEST(UnicodeTest, ReadsWholeShortestCharactersOnly) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t length;            // utf8CharacterLength
    size_t withSurrogates;    // with Surrogates::TAKEN
  };
  const Case cases[] = {
      {"ASCII", "a", 1, 1},
      {"NUL", std::string(1, '\0'), 1, 1},
      {"two bytes", "\xC3\xA9", 2, 2},
      {"three bytes", "\xE3\x81\x82", 3, 3},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 4},
      {"the first of three bytes", "\xE0\xA0\x80", 3, 3},
      {"the first of four bytes", "\xF0\x90\x80\x80", 4, 4},
      {"the last code point", "\xF4\x8F\xBF\xBF", 4, 4},
      {"the last before the surrogates", "\xED\x9F\xBF", 3, 3},
      {"a high surrogate", "\xED\xA0\x80", 0, 3},
      {"a low surrogate", "\xED\xBF\xBF", 0, 3},
      {"overlong, two bytes", "\xC1\xBF", 0, 0},
      {"overlong, three bytes", "\xE0\x80\x80", 0, 0},
      {"overlong, three bytes, the last", "\xE0\x9F\xBF", 0, 0},
      {"overlong, four bytes", "\xF0\x80\x80\x80", 0, 0},
      {"overlong, four bytes, the last", "\xF0\x8F\xBF\xBF", 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"a lead past F4", "\xF5\x80\x80\x80", 0, 0},
      {"a continuation byte alone", "\x80", 0, 0},
      {"cut short", "\xE3\x81", 0, 0},
      {"broken", "\xE3\x81" "a", 0, 0},
      {"a Shift_JIS character", "\x82\xA0", 0, 0},
      {"nothing", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8CharacterLength(c.bytes), c.length);
    EXPECT_EQ(utf8CharacterLength(c.bytes, Surrogates::TAKEN), c.withSurrogates);
    // Followed by more, it is the same character.
    if (!c.bytes.empty()) {
      EXPECT_EQ(utf8CharacterLength(c.bytes + "z"), c.length);
    }
    // A Windows name holds it when it is one whole character.
    std::u16string utf16;
    EXPECT_EQ(windows::toUtf16(c.bytes, &utf16), c.withSurrogates == c.bytes.size());
  }
}

}  // namespace
}  // namespace qarvel
