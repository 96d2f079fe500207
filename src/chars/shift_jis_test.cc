#include "chars/shift_jis.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "chars/shift_jis_table.h"

namespace qarvel::chars {
namespace {

struct CodeCase {
  const char* what;
  char32_t character;
  uint16_t code;           // what shiftJisOf gives for the character
  char32_t readBack;       // what unicodeOfShiftJis gives for the code
};

TEST(ShiftJisTest, WritesAndReadsCodePage932) {
  const CodeCase cases[] = {
      {"ASCII", U'A', 0x41, U'A'},
      {"a backslash stays a backslash", U'\\', 0x5C, U'\\'},
      {"a half-width katakana", U'\uFF71', 0xB1, U'\uFF71'},
      {"hiragana", U'\u3042', 0x82A0, U'\u3042'},
      {"a trail byte 0x5C", U'\u8868', 0x955C, U'\u8868'},
      {"the ideographic space", U'\u3000', 0x8140, U'\u3000'},
      {"a full-width digit", U'\uFF10', 0x824F, U'\uFF10'},
      {"a full-width letter", U'\uFF5A', 0x829A, U'\uFF5A'},
      {"a NEC special character", U'\u2460', 0x8740, U'\u2460'},
      {"an IBM extension, as Windows writes it", U'\u9AD9', 0xFBFC, U'\u9AD9'},
      {"a NEC-selected IBM character, written as IBM", U'\u7E8A', 0xFA5C, U'\u7E8A'},
      {"a NEC and JIS character, written as JIS", U'\u2235', 0x81E6, U'\u2235'},
      {"the minus sign, written as the full-width hyphen-minus", U'\u2212', 0x817C, U'\uFF0D'},
      {"the wave dash, written as the full-width tilde", U'\u301C', 0x8160, U'\uFF5E'},
      {"the user-defined area", U'\uE000', 0xF040, U'\uE000'},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t code = 0;
    ASSERT_TRUE(shiftJisOf(c.character, &code));
    EXPECT_EQ(code, c.code);
    char32_t character = 0;
    ASSERT_TRUE(unicodeOfShiftJis(code, &character));
    EXPECT_EQ(character, c.readBack);
  }
}

TEST(ShiftJisTest, SaysWhereThereIsNoCharacter) {
  uint16_t code = 0;
  char32_t character = 0;
  EXPECT_FALSE(shiftJisOf(U'\u00E9', &code));       // é
  EXPECT_FALSE(shiftJisOf(U'\U0001F600', &code));   // an emoji
  EXPECT_FALSE(unicodeOfShiftJis(0x81, &character));    // a lead byte alone
  EXPECT_FALSE(unicodeOfShiftJis(0x8540, &character));  // an empty row
  EXPECT_FALSE(unicodeOfShiftJis(0x817F, &character));  // trail byte 0x7F
}

// Every code's character is written by a code that reads back as that
// character: the two halves of the table agree.
TEST(ShiftJisTest, EveryCodeComesBack) {
  size_t pairs = 0;
  for (const table::CodePair& pair : table::byCode()) {
    uint16_t code = 0;
    char32_t character = 0;
    ASSERT_TRUE(shiftJisOf(pair.character, &code)) << std::hex << pair.code;
    ASSERT_TRUE(unicodeOfShiftJis(code, &character)) << std::hex << pair.code;
    EXPECT_EQ(character, pair.character) << std::hex << pair.code;
    pairs += pair.code > 0xFF;
  }
  // JIS X 0208, the NEC and IBM extensions, the user-defined area.
  EXPECT_GT(pairs, 9000u);
}

}  // namespace
}  // namespace qarvel::chars
