#include "main/drop.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "reading/text_input.h"
#include "testing/reading_model.h"
#include "testing/shift_jis.h"

namespace qarvel {
namespace {

TEST(KeyTextOf, ReadsAnswersFromTheRight) {
  const struct {
    const char* answer;
    const char* key;  // null: no key
  } kCases[] = {
      {"3", "sU#3"},
      {"3 d", "sD#3"},               // a last d is the order
      {"3 d D", "dD#3"},             // then the type
      {"3 t 降順", "tD#3"},
      {"  12\t", "sU#12"},
      {"１２ ｌ ｄ", "lD#12"},        // full-width digits and letters
      {"社員番号", "sU社員番号"},
      {"入社日 日付 昇順", "tU入社日"},
      {"金額 数値", "lU金額"},
      {"金額 小数 降順", "dD金額"},
      {"名前 文字列", "sU名前"},
      {"フリガナ j", "jUフリガナ"},
      {"氏名 日本語順 降順", "jD氏名"},
      {"フリガナ\u3000Ｊ\u3000Ｄ", "jDフリガナ"},
      {"入社 年月日", "sU入社 年月日"},  // a blank inside a heading stays
      {"入社\u3000年月日\u3000T\u3000u", "tU入社\u3000年月日"},  // ideographic spaces
      {"D", "sUD"},                  // nothing before it: the column
      {"s D", "sDs"},
      {"3 x D", "sD3 x"},            // not a type: part of the column
      {"#3 l", "lU#3"},
      {"", nullptr},
      {" \t\u3000", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    const std::optional<std::string> key = keyTextOf(c.answer);
    if (c.key == nullptr) {
      EXPECT_FALSE(key);
    } else {
      ASSERT_TRUE(key);
      EXPECT_EQ(*key, c.key);
    }
  }
}

TEST(KeyTextOf, ReadsShiftJisAnswers) {
  // In Shift_JIS; a trail byte 0x20..0x40 never splits.
  using testing::toShiftJis;
  EXPECT_EQ(keyTextOf(toShiftJis("入社日 日付 降順")), toShiftJis("tD入社日"));
  // An ideographic space (81 40) separates words too.
  EXPECT_EQ(keyTextOf(toShiftJis("日付\u3000Ｄ")), toShiftJis("sD日付"));
}

TEST(KeyArgumentOf, ReadsEachForm) {
  const Argument answer{"名前 D", testing::toShiftJis("名前 D"), std::string("名前 D")};
  const std::optional<Argument> key = keyArgumentOf(answer);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->path, "sD名前");
  EXPECT_EQ(key->text, testing::toShiftJis("sD名前"));
  EXPECT_EQ(key->otherText, "sD名前");
  EXPECT_FALSE(keyArgumentOf(Argument{"", "", std::nullopt}));
}

TEST(SortedPathOf, NeverAnExistingPath) {
  std::set<std::string> existing;
  auto exists = [&](const char* path) { return existing.count(path) > 0; };
  EXPECT_EQ(sortedPathOf("dir/my list.csv", exists), "dir/my list_sorted.csv");
  existing = {"dir/my list_sorted.csv", "dir/my list_sorted2.csv"};
  EXPECT_EQ(sortedPathOf("dir/my list.csv", exists), "dir/my list_sorted3.csv");
  existing = {};
  EXPECT_EQ(sortedPathOf("C:\\a.b\\名簿", exists), "C:\\a.b\\名簿_sorted");
  EXPECT_EQ(sortedPathOf("x/.hidden", exists), "x/.hidden_sorted");
  EXPECT_EQ(sortedPathOf("list.tar.txt", exists), "list.tar_sorted.txt");
}

TEST(HeadingsText, NumbersEachHeadingOnALine) {
  // Ten headings: the numbers line up; a heading of two lines shows its
  // line break as a mark.
  testing::MemoryFile file("\"a\r\nb\",c\tx,3,4,5,6,7,8,9,j\r\n");
  const Dialect csv{',', true};
  TextInput in(file, csv);
  LineBuffer line;
  ASSERT_EQ(readTitleLine(in, &line), SUCCESS);
  TitleFields title;
  ASSERT_TRUE(title.read(line, csv));
  const std::string text = headingsText(title, TextForm::UTF8);
  EXPECT_EQ(text.substr(0, text.find("   3")), "   1  a↓b\r\n   2  c x\r\n");
  EXPECT_NE(text.find("  10  j\r\n"), std::string::npos);
}

}  // namespace
}  // namespace qarvel
