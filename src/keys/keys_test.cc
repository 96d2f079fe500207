#include "keys/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "status/status.h"
#include "testing/reading_model.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::openText;
using testing::TempDir;

TEST(StripLineEndTest, RemovesOnlyTheTrailingRun) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"abc", "abc"},
      {"abc\n", "abc"},
      {"abc\r\n\n\r", "abc"},
      {"\r\n\r", ""},
      {"a\rb\n", "a\rb"},
      {"a \t\n", "a \t"},
  };
  for (const auto& [in, out] : cases) {
    char buffer[32];
    std::strcpy(buffer, in.c_str());
    stripLineEnd(buffer);
    EXPECT_EQ(std::string(buffer), out) << in;
  }
}

struct TitleCase {
  const char* name;
  std::string bytes;
  int32_t status;
  std::string title;
};

TEST(ReadTitleLineTest, TakesTheFirstLine) {
  const std::string longTitle(6000, 't');
  const std::vector<TitleCase> cases = {
      {"empty file", "", ERR_TITLE_LINE, ""},
      {"empty first line", "\nid\tname\n", ERR_TITLE_LINE, ""},
      {"only line ends", "\r\n\r\r\nid\n", ERR_TITLE_LINE, ""},
      {"plain", "id\tname\r\n1\tx\r\n", 0, "id\tname"},
      {"no line end", "id\tname", 0, "id\tname"},
      {"trailing blanks stay", "id\tname \t\n", 0, "id\tname \t"},
      {"6000 bytes, whole", longTitle + "\r\n", 0, longTitle},
      {"cut at a nul", std::string("id\0x\n", 5), 0, "id"},
      {"0x1a first", "\x1a" "id\n", ERR_TITLE_LINE, ""},
  };
  TempDir dir;
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = openText(dir, c.bytes);
    ASSERT_NE(in, nullptr);
    LineBuffer title;
    EXPECT_EQ(readTitleLine(*in, &title), c.status);
    if (c.status == 0) {
      EXPECT_EQ(std::string(title.data(), title.size()), c.title);
      EXPECT_EQ(title.data()[title.size()], '\0');
    }
  }
}

TEST(ReadTitleLineTest, SaysWhyThereIsNone) {
  const std::vector<std::pair<std::string, TitleFault>> cases = {
      {"", TitleFault::NO_DATA},
      {"\x1a" "id\n", TitleFault::NO_DATA},
      {"\r\nid\n", TitleFault::EMPTY},
      {"\r\r", TitleFault::NO_DATA},  // no byte but CRs, which are dropped
      {std::string("\0i\0d\0\n", 7), TitleFault::STARTS_WITH_NUL},  // UTF-16BE, no mark
      {"id\tname\r1\tx\r2\ty\r", TitleFault::NO_LINE_END},        // old Mac line ends
      {"id\rx", TitleFault::NO_LINE_END},
      // A CR at the very end, or CRs before an LF, end no line of their own.
      {"id\tname\r", TitleFault::NONE},
      {"id\r\r", TitleFault::NONE},
      {"id\r\nx\ry\n", TitleFault::NONE},
  };
  TempDir dir;
  for (const auto& [bytes, fault] : cases) {
    SCOPED_TRACE(bytes);
    auto in = openText(dir, bytes);
    LineBuffer title;
    TitleFault found = TitleFault::READ_FAILED;
    EXPECT_EQ(readTitleLine(*in, &title, &found),
              fault == TitleFault::NONE ? SUCCESS : ERR_TITLE_LINE);
    EXPECT_EQ(found, fault);
  }
}

TEST(ReadTitleLineTest, TheDataFollowTheWholeTitle) {
  TempDir dir;
  auto in = openText(dir, std::string(5003, 't') + "\r\nnext\n");
  LineBuffer title;
  ASSERT_EQ(readTitleLine(*in, &title), 0);
  EXPECT_EQ(in->tell(), 5005);
}

// A table holding `count` keys already.
KeyTable tableOf(int32_t count) {
  KeyTable keys;
  for (int32_t k = 0; k < count; ++k) keys.add({k + 1, KeyType::TEXT, false});
  return keys;
}

struct KeyCase {
  std::string argument;
  int32_t index;  // keys already in the table
  int32_t status;
  int32_t field;
  KeyType type;
  bool descending;
};

TEST(ParseSortKeyTest, ResolvesKeysAgainstTheTitle) {
  const std::vector<KeyCase> cases = {
      {"sUname", 0, 0, 2, KeyType::TEXT, false},
      {"lDage", 1, 0, 3, KeyType::INTEGER, true},
      {"Ddage", 2, 0, 3, KeyType::REAL, true},
      {"suid", 9, 0, 1, KeyType::TEXT, false},
      {"LUage", 0, 0, 3, KeyType::INTEGER, false},
      {"tUage", 0, 0, 3, KeyType::DATE, false},
      {"TDname", 0, 0, 2, KeyType::DATE, true},
      {"jUname", 0, 0, 2, KeyType::JAPANESE, false},
      {"JDage", 0, 0, 3, KeyType::JAPANESE, true},
      {"sUdup", 0, 0, 4, KeyType::TEXT, false},  // the first of two equal names
      {"sU", 0, 0, 6, KeyType::TEXT, false},     // an empty name matches an empty field
      {"sUna me", 0, 0, 7, KeyType::TEXT, false},
      {"sU\x96\xBC\x91\x4F", 0, 0, 8, KeyType::TEXT, false},
      {"SuName", 0, ERR_KEY_FIELD, 0, KeyType::TEXT, false},
      {"sUnam", 0, ERR_KEY_FIELD, 0, KeyType::TEXT, false},
      {"sUname ", 0, 0, 2, KeyType::TEXT, false},  // blanks at the ends are no part of a name
      {"xUname", 0, ERR_KEY_FORMAT, 0, KeyType::TEXT, false},
      {"sXname", 0, ERR_KEY_FORMAT, 0, KeyType::TEXT, false},
      {"xXnope", 0, ERR_KEY_FORMAT, 0, KeyType::TEXT, false},
      {"s", 0, ERR_KEY_FORMAT, 0, KeyType::TEXT, false},
      {"", 0, ERR_KEY_FORMAT, 0, KeyType::TEXT, false},
      {"sUname", 10, ERR_KEY_COUNT, 0, KeyType::TEXT, false},
      {"", 10, ERR_KEY_COUNT, 0, KeyType::TEXT, false},
      {"sU" + std::string(999, 'n'), 0, ERR_KEY_FIELD, 0, KeyType::TEXT, false},
      {"sU" + std::string(5000, 'n'), 0, ERR_KEY_FIELD, 0, KeyType::TEXT, false},
  };
  const char* title = "id\tname\tage\tdup\tdup\t\tna me\t\x96\xBC\x91\x4F";
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.argument.substr(0, 20) + " at " + std::to_string(c.index));
    KeyTable keys = tableOf(c.index);
    ASSERT_EQ(parseSortKey(c.argument.c_str(), title, &keys), c.status);
    if (c.status != 0) {
      EXPECT_EQ(keys.keyCount(), c.index);
      continue;
    }
    ASSERT_EQ(keys.keyCount(), c.index + 1);
    const SortKey& key = keys[c.index];
    EXPECT_EQ(key.fieldNumber, c.field);
    EXPECT_EQ(key.type, c.type);
    EXPECT_EQ(key.descending, c.descending);
  }
}

TEST(ParseSortKeyTest, EmptyNameWithoutEmptyFieldFails) {
  KeyTable keys;
  EXPECT_EQ(parseSortKey("sU", "id\tname", &keys), ERR_KEY_FIELD);
}

TEST(ParseSortKeyTest, OtherFormsAndTheByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string sjisName = "\x96\xBC";    // 名 in Shift_JIS
  const std::string utf8Name = "\xE5\x90\x8D";  // 名 in UTF-8
  struct Case {
    const char* name;
    std::string title;
    std::string argument;
    std::string otherForm;  // empty: none
    int32_t field;          // 0: ERR_KEY_FIELD
  };
  const std::vector<Case> cases = {
      {"the first form", "id\t" + sjisName, "sU" + sjisName, "", 2},
      {"the other form", "id\t" + utf8Name, "sU" + sjisName, "sU" + utf8Name, 2},
      {"an exact match wins", utf8Name + "\t" + sjisName, "sU" + sjisName,
       "sU" + utf8Name, 2},
      {"no form matches", "id\tname", "sU" + sjisName, "sU" + utf8Name, 0},
      {"a marked title", bom + "id\tname", "sUid", "", 1},
      {"a marked title, other form", bom + utf8Name + "\tx", "sU" + sjisName,
       "sU" + utf8Name, 1},
      {"exact before the mark", bom + "id\tid", "sUid", "", 2},
      {"exact other form before the mark", bom + sjisName + "\t" + utf8Name, "sU" + sjisName,
       "sU" + utf8Name, 2},
      {"the mark itself", bom + "id", "sU" + bom + "id", "", 1},
      {"only the first field", "x\t" + bom + "id", "sUid", "", 0},
      {"an empty name after the mark", bom + "\tx", "sU", "", 1},
      {"not a mark", "\xEF\xBBid", "sUid", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyTable keys;
    ASSERT_EQ(parseSortKey(c.argument.c_str(), c.title.c_str(), &keys,
                           c.otherForm.empty() ? nullptr : c.otherForm.c_str()),
              c.field == 0 ? ERR_KEY_FIELD : 0);
    if (c.field != 0) {
      EXPECT_EQ(keys[0].fieldNumber, c.field);
    }
  }
}

// Headings as Japanese sheets write them, and keys that name them by their
// text, by a near form of it and by position.
TEST(ParseSortKeyTest, HeadingsNamedByTextAndByPosition) {
  const std::string hired = "\x93\xFC\x8E\xD0";     // 入社 in Shift_JIS
  const std::string date = "\x94N\x8C\x8E\x93\xFA";  // 年月日
  const std::string name = "\x8E\x81\x96\xBC";      // 氏名
  const std::string sjisSpace = "\x81\x40";          // the ideographic space
  const std::string utf8Space = "\xE3\x80\x80";
  // The title of a CSV file, its cells quoted, with the fields, from 1:
  // 入社<LF>年月日, 入社<CR><LF>年月日, 氏名<blank>, #2, dup, dup<blank>,
  // a<LF><LF>b, a b, in<blank><LF>out, 入社日.
  const std::vector<std::string> fields = {
      hired + "\n" + date,     hired + "\r\n" + date, name + " ", "#2", "dup",
      "dup ",                  "a\n\nb",              "a b",       "in \nout",
      hired + "\x93\xFA",
  };
  std::string title;
  for (const std::string& field : fields) {
    title += (title.empty() ? "\"" : ",\"") + field + "\"";
  }
  testing::MemoryFile file(title + "\r\n1,2,3,4,5,6,7,8,9,10\r\n");
  const Dialect csv{',', true};
  TextInput in(file, csv);
  LineBuffer line;
  ASSERT_EQ(readTitleLine(in, &line), SUCCESS);
  TitleFields names;
  ASSERT_TRUE(names.read(line, csv));
  ASSERT_EQ(names.size(), fields.size());

  struct Case {
    std::string key;
    int32_t field;  // 0: ERR_KEY_FIELD
  };
  const std::vector<Case> cases = {
      // A heading of two lines: its line break is a blank or nothing.
      {hired + date, 1},
      {hired + " " + date, 1},
      {hired + sjisSpace + date, 1},
      {hired + utf8Space + date, 1},
      {hired + "  " + date, 1},
      {hired + "\n" + date, 1},  // exact
      {hired + "\r\n" + date, 1},  // field 2 as read has lost its CR: field 1 again
      {hired + "-" + date, 0},
      {"ab", 7},  // two breaks, one run
      {"a b", 8},  // exact wins over field 7
      {"inout", 9},
      {"in out", 9},
      {"in  out", 9},
      // Blanks at either end of the heading or of the name.
      {name, 3},
      {name + " ", 3},
      {" " + name, 3},
      {sjisSpace + name + utf8Space, 3},
      {"dup", 5},   // exact
      {"dup ", 6},  // exact, though field 5 matches but for the blank
      {" dup", 5},  // the first that matches but for blanks
      {"du p", 0},  // a blank inside is no near form
      {"d up", 0},
      {" ", 0},     // blanks alone name nothing
      // By position; a heading that is literally "#2" is named by its text.
      {"#2", 4},
      {"#1", 1},
      {"#3", 3},
      {"#10", 10},
      {"#010", 10},
      {" #5 ", 5},
      {"#0", 0},
      {"#11", 0},
      {"#99999999999999999999", 0},
      {"#", 0},
      {"#1a", 0},
      {"#-1", 0},
      {"\x81\x94" "1", 0},  // ＃1: the sign is ASCII alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    KeyTable keys;
    ASSERT_EQ(parseSortKey(("tU" + c.key).c_str(), names, &keys),
              c.field == 0 ? ERR_KEY_FIELD : SUCCESS);
    if (c.field != 0) {
      EXPECT_EQ(keys[0].fieldNumber, c.field);
    }
  }
  // By position in a title of one field, and an exact heading "#1" on it.
  KeyTable keys;
  EXPECT_EQ(parseSortKey("sU#1", "only", &keys), SUCCESS);
  EXPECT_EQ(parseSortKey("sU#2", "only", &keys), ERR_KEY_FIELD);
  EXPECT_EQ(parseSortKey("sU#1", "x\t#1", &keys), SUCCESS);
  EXPECT_EQ(keys[1].fieldNumber, 2);
}

TEST(ParseSortKeyTest, NearFormsComeAfterEveryExactForm) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string sjisName = "\x96\xBC";      // 名 in Shift_JIS
  const std::string utf8Name = "\xE5\x90\x8D";  // 名 in UTF-8
  struct Case {
    const char* name;
    std::string title;
    std::string argument;
    std::string otherForm;  // empty: none
    int32_t field;
  };
  const std::vector<Case> cases = {
      {"exact before a near form", "id \tx\tid", "sUid", "", 3},
      {"after the mark before a near form", bom + "id\tid ", "sUid", "", 1},
      {"the mark, then a near form", bom + "id \tx", "sUid", "", 1},
      {"exact other form before a near form", sjisName + " \t" + utf8Name, "sU" + sjisName,
       "sU" + utf8Name, 2},
      {"a near other form", "x\t" + utf8Name + "\n" + utf8Name, "sU" + sjisName + sjisName,
       "sU" + utf8Name + utf8Name, 2},
      {"the first field of either form", utf8Name + " \t" + sjisName + " ", "sU" + sjisName,
       "sU" + utf8Name, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyTable keys;
    ASSERT_EQ(parseSortKey(c.argument.c_str(), c.title.c_str(), &keys,
                           c.otherForm.empty() ? nullptr : c.otherForm.c_str()),
              SUCCESS);
    EXPECT_EQ(keys[0].fieldNumber, c.field);
  }
}

TEST(ParseSortKeyTest, FullWidthLettersAsAnInputMethodTypesThem) {
  struct Case {
    std::string argument;
    int32_t status;
    KeyType type;
    bool descending;
    size_t badLetter;
  };
  const std::vector<Case> cases = {
      {"\x82\x94\x82\x74name", 0, KeyType::DATE, false, 0},             // ｔＵ in Shift_JIS
      {"\xEF\xBD\x94\xEF\xBC\xB5name", 0, KeyType::DATE, false, 0},     // ｔＵ in UTF-8
      {"\x82\x72\x82\x84name", 0, KeyType::TEXT, true, 0},              // Ｓｄ
      {"\xEF\xBC\xAC\xEF\xBD\x84name", 0, KeyType::INTEGER, true, 0},   // Ｌｄ
      {"d\x82\x74name", 0, KeyType::REAL, false, 0},                    // dＵ
      {"\x82\x8A\x82\x74name", 0, KeyType::JAPANESE, false, 0},         // ｊＵ in Shift_JIS
      {"\xEF\xBC\xAA\xEF\xBD\x84name", 0, KeyType::JAPANESE, true, 0},  // Ｊｄ in UTF-8
      {"\x82\x69" "Dname", 0, KeyType::JAPANESE, true, 0},              // ＪD in Shift_JIS
      {"\x82\x98\x82\x74name", ERR_KEY_FORMAT, KeyType::TEXT, false, 0},  // ｘＵ
      {"\x82\x94\x82\x98name", ERR_KEY_FORMAT, KeyType::TEXT, false, 2},  // ｔｘ
      {"\xEF\xBD\x94\xEF\xBD\x98name", ERR_KEY_FORMAT, KeyType::TEXT, false, 3},
      {"\xEF\xBD\x94", ERR_KEY_FORMAT, KeyType::TEXT, false, 3},         // ｔ alone
      {"\x82\x4F" "Uname", ERR_KEY_FORMAT, KeyType::TEXT, false, 0},      // ０ is no letter
      {"\xEF\xBC\x90Uname", ERR_KEY_FORMAT, KeyType::TEXT, false, 0},     // ０ in UTF-8
      {"\x82", ERR_KEY_FORMAT, KeyType::TEXT, false, 0},                  // a lead byte alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    KeyTable keys;
    size_t badLetter = 99;
    ASSERT_EQ(parseSortKey(c.argument.c_str(), "id\tname", &keys, nullptr, &badLetter),
              c.status);
    if (c.status == 0) {
      EXPECT_EQ(keys[0].fieldNumber, 2);
      EXPECT_EQ(keys[0].type, c.type);
      EXPECT_EQ(keys[0].descending, c.descending);
    } else {
      EXPECT_EQ(badLetter, c.badLetter);
    }
  }
  // The two forms of one argument, each with its own letters' length.
  KeyTable keys;
  const std::string sjis = "\x82\x94\x82\x74\x96\xBC";         // ｔＵ名
  const std::string utf8 = "\xEF\xBD\x94\xEF\xBC\xB5\xE5\x90\x8D";
  ASSERT_EQ(parseSortKey(sjis.c_str(), "id\t\xE5\x90\x8D", &keys, utf8.c_str()), SUCCESS);
  EXPECT_EQ(keys[0].fieldNumber, 2);
}

TEST(ParseSortKeyTest, WithoutBlanksTakesOutEveryBlankAndBreak) {
  EXPECT_EQ(withoutBlanks(" a\tb\r\nc\xE3\x80\x80" "d\x81\x40" "e "), "abcde");
  // 81 40 read across two characters is no blank: 89 81 is 堰.
  EXPECT_EQ(withoutBlanks("\x89\x81@"), "\x89\x81@");
}

TEST(ParseSortKeyTest, FieldNamesAnywhereInALongTitle) {
  // Fields far beyond the first 4999 bytes, and a name of 999 bytes.
  const std::string name(999, 'n');
  const std::string title = std::string(7000, 'x') + "\tfar\t" + name;
  KeyTable keys;
  EXPECT_EQ(parseSortKey("sUfar", title.c_str(), &keys), 0);
  EXPECT_EQ(parseSortKey(("lD" + name).c_str(), title.c_str(), &keys), 0);
  EXPECT_EQ(keys[0].fieldNumber, 2);
  EXPECT_EQ(keys[1].fieldNumber, 3);
}

}  // namespace
}  // namespace qarvel
