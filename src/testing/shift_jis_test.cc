#include "testing/shift_jis.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qarvel::testing {
namespace {

TEST(TestShiftJisTest, ConvertsBothWays) {
  // ASCII, a kanji whose second byte is 0x5C, a half-width katakana, a
  // full-width digit.
  const std::string utf8 = "a\\1表ｱ１";
  const std::string sjis = "a\\1\x95\x5C\xB1\x82\x50";
  EXPECT_EQ(toShiftJis(utf8), sjis);
  EXPECT_EQ(fromShiftJis(sjis), utf8);
}

TEST(TestShiftJisTest, RefusesWhatHasNoOtherForm) {
  EXPECT_THROW(toShiftJis("caf\xC3\xA9"), std::invalid_argument);  // é
  EXPECT_THROW(toShiftJis("\xE3\x81"), std::invalid_argument);      // cut UTF-8
  EXPECT_THROW(fromShiftJis("a\x82"), std::invalid_argument);       // a lead byte at the end
  EXPECT_THROW(fromShiftJis("\x85\x40"), std::invalid_argument);    // no character
}

}  // namespace
}  // namespace qarvel::testing
