#include "chars/japanese.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "chars/shift_jis.h"
#include "chars/shift_jis_table.h"
#include "chars/unicode.h"
#include "fieldaccess/fieldaccess.h"
#include "keys/dates.h"
#include "testing/shift_jis.h"

namespace qarvel::chars {
namespace {

// The ASCII character that `c` stands for, from Unicode's own names for
// the forms: FULLWIDTH X for X, IDEOGRAPHIC SPACE, MINUS SIGN.
char expectedAscii(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<char>(c - 0xFF01 + '!');
  if (c == 0x3000) return ' ';
  if (c == 0x2212) return '-';
  return 0;
}

// Every code of code page 932: the header's facts say what the table
// does, no more and no less.
TEST(JapaneseTest, ShiftJisFactsAgreeWithTheTable) {
  size_t forms = 0;
  for (const table::CodePair& pair : table::byCode()) {
    if (pair.code <= 0xFF) {
      EXPECT_FALSE(isShiftJisLead(static_cast<unsigned char>(pair.code))) << std::hex << pair.code;
      continue;
    }
    const auto lead = static_cast<unsigned char>(pair.code >> 8);
    const auto trail = static_cast<unsigned char>(pair.code & 0xFF);
    EXPECT_TRUE(isShiftJisLead(lead) && isShiftJisTrail(trail)) << std::hex << pair.code;
    const char expected = expectedAscii(pair.character);
    EXPECT_EQ(asciiOfShiftJis(lead, trail), expected) << std::hex << pair.code;
    const unsigned char bytes[] = {lead, trail, 0};
    const Narrow narrow = narrowAt(bytes, 2);
    EXPECT_EQ(narrow.ascii, expected) << std::hex << pair.code;
    EXPECT_EQ(narrow.length, expected != 0 ? 2 : 0) << std::hex << pair.code;
    forms += expected != 0;
  }
  // The 94 forms and the space, with two codes each for ＂ and ＇.
  EXPECT_EQ(forms, 97u);
  // Each form is written (toShiftJis) as a code that reads back as it.
  for (char c = '!'; c <= '~'; ++c) {
    uint16_t code = 0;
    ASSERT_TRUE(shiftJisOf(kFullWidthOffset + static_cast<char32_t>(c), &code)) << c;
    EXPECT_EQ(asciiOfShiftJis(static_cast<unsigned char>(code >> 8),
                              static_cast<unsigned char>(code & 0xFF)),
              c);
  }
}

// Every character of the Basic Multilingual Plane in UTF-8: narrowAt
// takes exactly the ones that stand for ASCII characters.
TEST(JapaneseTest, Utf8FactsAgreeWithUnicode) {
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char bytes[5] = {};
    const size_t length = encodeUtf8(c, bytes);
    const char expected = expectedAscii(c);
    EXPECT_EQ(asciiOfWide(c), expected) << std::hex << static_cast<uint32_t>(c);
    // No UTF-8 bytes are a Shift_JIS form: those start 81, 82, EE or FA.
    const Narrow narrow = narrowAt(bytes, length);
    EXPECT_EQ(narrow.ascii, expected) << std::hex << static_cast<uint32_t>(c);
    EXPECT_EQ(narrow.length, expected != 0 ? 3 : 0) << std::hex << static_cast<uint32_t>(c);
  }
}

// Numbers and dates read blanks and full-width digits by the same rules:
// the blanks are C's white space and U+3000, in either encoding, and each
// digit is read on its own.
TEST(JapaneseTest, NumbersAndDatesAgree) {
  struct Case {
    const char* what;
    std::string text;
    bool blank;
  };
  const Case cases[] = {
      {"space", " ", true},
      {"TAB", "\t", true},
      {"LF", "\n", true},
      {"VT", "\v", true},
      {"FF", "\f", true},
      {"CR", "\r", true},
      {"U+3000 in UTF-8", "\xE3\x80\x80", true},
      {"U+3000 in Shift_JIS", "\x81\x40", true},
      {"no-break space", "\xC2\xA0", false},
      {"en space", "\xE2\x80\x82", false},
      {"unit separator", "\x1F", false},
      {"full-width underscore", "\xEF\xBC\xBF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Full-width digits, one in UTF-8 and one in Shift_JIS, then ASCII.
    const std::string number = "\xEF\xBC\x91\x82\x51" "3";  // １２3
    if (c.text != "\t") {  // which separates fields
      int32_t value = 0;
      EXPECT_EQ(FieldLong((c.text + number + c.text).c_str(), &value, 1), c.blank ? 0 : -2);
      EXPECT_EQ(value, c.blank ? 123 : 0);
      double real = 0;
      EXPECT_EQ(FieldDouble((c.text + number).c_str(), &real, 1), c.blank ? 0 : -2);
      EXPECT_EQ(real, c.blank ? 123.0 : 0.0);
    }
    const std::string date = "\xEF\xBC\x92" "0\x82\x51" "4/4/1";  // ２0２4/4/1
    int64_t day = 0;
    EXPECT_EQ(readDateTime((c.text + date + c.text).c_str(), &day), c.blank);
    int64_t expected = 0;
    ASSERT_TRUE(readDateTime("2024/4/1", &expected));
    if (c.blank) {
      EXPECT_EQ(day, expected);
    }
  }
}

}  // namespace
}  // namespace qarvel::chars
