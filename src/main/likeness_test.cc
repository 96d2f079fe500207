#include "main/likeness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qarvel {
namespace {

TEST(LikenessTest, CaseAndWidthFoldAway) {
  struct Case {
    std::string name, folded;
  };
  const std::vector<Case> cases = {
      {"City", "city"},
      {"\xEF\xBD\x83\xEF\xBD\x89\xEF\xBD\x94\xEF\xBD\x99", "city"},  // ｃｉｔｙ in UTF-8
      {"\xEF\xBC\xA3\xEF\xBC\x91", "c1"},                              // Ｃ１
      {"\x82\x62\x82\x89\x82\x94\x82\x99", "city"},                    // Ｃｉｔｙ in Shift_JIS
      {"\x82\x4F\x81\x51\x81\x40", "0_ "},                              // ０＿ and the ideographic space
      {"first\xE3\x80\x80name", "first name"},                           // the same in UTF-8
      // Other characters stay whole: 都市 in UTF-8 and in Shift_JIS, whose
      // second bytes would read as ASCII letters on their own.
      {"\xE9\x83\xBD\xE5\xB8\x82", "\xE9\x83\xBD\xE5\xB8\x82"},
      {"\x93\x73\x8E\x73", "\x93\x73\x8E\x73"},
      {"\x83\x41", "\x83\x41"},
      // Every full-width form of ASCII, in either encoding, and the minus sign.
      {"\x81\x48\xFA\x57\xEF\xBC\x82", "?\"\""},  // ？ and ＂ in Shift_JIS, ＂ in UTF-8
      {"\xE2\x88\x92" "1", "-1"},
      // Overlong UTF-8 is none: these bytes are Shift_JIS, a kanji and Ａ.
      {"\xE0\x81\x82\x60", "\xE0\x81" "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(foldCaseAndWidth(c.name), c.folded) << c.name;
  }
}

TEST(LikenessTest, TheFirstFieldAlikeButNotEqual) {
  const TitleFields title("id\tname\tCity\tcity");
  EXPECT_EQ(likeNamedField(title, "CITY"), 2u);
  EXPECT_EQ(likeNamedField(title, "\xEF\xBD\x83\xEF\xBD\x89\xEF\xBD\x94\xEF\xBD\x99"), 2u);
  EXPECT_EQ(likeNamedField(title, "City"), 3u);  // the name itself does not count
  EXPECT_EQ(likeNamedField(title, "town"), std::nullopt);
  EXPECT_EQ(likeNamedField(title, ""), std::nullopt);
}

TEST(LikenessTest, TheFirstFieldAlikeButForBlanks) {
  const TitleFields title("id\tfirst name\tlast\xE3\x80\x80name\tlastname");
  EXPECT_EQ(blankLikeField(title, "firstname"), 1u);
  EXPECT_EQ(blankLikeField(title, "first  name"), 1u);
  EXPECT_EQ(blankLikeField(title, "last name"), 2u);
  EXPECT_EQ(blankLikeField(title, "lastname"), 2u);  // before the name itself
  EXPECT_EQ(blankLikeField(title, "first name"), std::nullopt);  // only itself
  EXPECT_EQ(blankLikeField(title, "i d"), 0u);
  EXPECT_EQ(blankLikeField(title, " "), std::nullopt);
  EXPECT_EQ(blankLikeField(title, "town"), std::nullopt);
}

}  // namespace
}  // namespace qarvel
