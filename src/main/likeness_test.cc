#include "main/likeness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/shift_jis.h"

namespace qarvel {
namespace {

TEST(LikenessTest, CaseAndWidthFoldAway) {
  struct Case {
    std::string name, folded;
  };
  const std::vector<Case> cases = {
      {"City", "city"},
      {"ｃｉｔｙ", "city"},
      {"Ｃ１", "c1"},
      {testing::toShiftJis("Ｃｉｔｙ"), "city"},
      {testing::toShiftJis("０＿\u3000"), "0_ "},  // the ideographic space last
      {"first\u3000name", "first name"},  // the same in UTF-8
      // Other characters stay whole: 都市 in UTF-8 and in Shift_JIS, whose
      // second bytes would read as ASCII letters on their own.
      {"都市", "都市"},
      {testing::toShiftJis("都市"), testing::toShiftJis("都市")},
      {testing::toShiftJis("ア"), testing::toShiftJis("ア")},
      // Every full-width form of ASCII, in either encoding, and the minus sign.
      {testing::toShiftJis("？＂") + "＂", "?\"\""},  // Shift_JIS, then UTF-8
      {"−1", "-1"},
      // Overlong UTF-8 is none: these bytes are Shift_JIS, a kanji and Ａ.
      {testing::toShiftJis("焉Ａ"), testing::toShiftJis("焉") + "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(foldCaseAndWidth(c.name), c.folded) << c.name;
  }
}

TEST(LikenessTest, TheFirstFieldAlikeButNotEqual) {
  const TitleFields title("id\tname\tCity\tcity");
  EXPECT_EQ(likeNamedField(title, "CITY"), 2u);
  EXPECT_EQ(likeNamedField(title, "ｃｉｔｙ"), 2u);
  EXPECT_EQ(likeNamedField(title, "City"), 3u);  // the name itself does not count
  EXPECT_EQ(likeNamedField(title, "town"), std::nullopt);
  EXPECT_EQ(likeNamedField(title, ""), std::nullopt);
}

TEST(LikenessTest, TheFirstFieldAlikeButForBlanks) {
  const TitleFields title("id\tfirst name\tlast\u3000name\tlastname");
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
