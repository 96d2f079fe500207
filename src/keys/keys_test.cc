#include "keys/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "main/status.h"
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
      {"exactly 4999 bytes", std::string(4999, 't') + "\n", 0,
       std::string(4999, 't')},
      {"longer lines are cut", longTitle + "\n", 0, std::string(4999, 't')},
      {"0x1a first", "\x1a" "id\n", ERR_TITLE_LINE, ""},
  };
  TempDir dir;
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = openText(dir, c.bytes);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(readTitleLine(*in), c.status);
    if (c.status == 0) {
      EXPECT_EQ(std::string(TitleLine), c.title);
    }
  }
}

TEST(ReadTitleLineTest, LeavesTheRestOfALongTitleInTheStream) {
  TempDir dir;
  auto in = openText(dir, std::string(5003, 't') + "\r\nnext\n");
  ASSERT_EQ(readTitleLine(*in), 0);
  EXPECT_EQ(in->tell(), 4999);
}

void setTitle(const std::string& title) {
  ASSERT_LT(title.size(), sizeof TitleLine);
  std::strcpy(TitleLine, title.c_str());
}

struct KeyCase {
  std::string argument;
  int32_t index;
  int32_t status;
  int32_t field;
  const char* type;
  const char* order;
};

TEST(ParseSortKeyTest, ResolvesKeysAgainstTheTitle) {
  const std::vector<KeyCase> cases = {
      {"sUname", 0, 0, 2, "s", "u"},
      {"lDage", 1, 0, 3, "l", "d"},
      {"Ddage", 2, 0, 3, "d", "d"},
      {"suid", 9, 0, 1, "s", "u"},
      {"LUage", 0, 0, 3, "l", "u"},
      {"sUdup", 0, 0, 4, "s", "u"},  // the first of two equal names
      {"sU", 0, 0, 6, "s", "u"},     // an empty name matches an empty field
      {"sUna me", 0, 0, 7, "s", "u"},
      {"sU\x96\xBC\x91\x4F", 0, 0, 8, "s", "u"},
      {"SuName", 0, ERR_KEY_FIELD, 0, "", ""},
      {"sUnam", 0, ERR_KEY_FIELD, 0, "", ""},
      {"sUname ", 0, ERR_KEY_FIELD, 0, "", ""},
      {"xUname", 0, ERR_KEY_FORMAT, 0, "", ""},
      {"sXname", 0, ERR_KEY_FORMAT, 0, "", ""},
      {"xXnope", 0, ERR_KEY_FORMAT, 0, "", ""},
      {"s", 0, ERR_KEY_FORMAT, 0, "", ""},
      {"", 0, ERR_KEY_FORMAT, 0, "", ""},
      {"sUname", 10, ERR_KEY_COUNT, 0, "", ""},
      {"", 11, ERR_KEY_COUNT, 0, "", ""},
      {"sU" + std::string(999, 'n'), 0, ERR_KEY_FIELD, 0, "", ""},
      {"sU" + std::string(5000, 'n'), 0, ERR_KEY_FIELD, 0, "", ""},
  };
  setTitle("id\tname\tage\tdup\tdup\t\tna me\t\x96\xBC\x91\x4F");
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.argument.substr(0, 20) + " at " + std::to_string(c.index));
    SortKey before[kMaxKeys];
    std::memset(KeyTable, 0x5a, sizeof KeyTable);
    std::memcpy(before, KeyTable, sizeof KeyTable);
    ASSERT_EQ(parseSortKey(c.argument.c_str(), c.index), c.status);
    if (c.status != 0) {
      EXPECT_EQ(std::memcmp(before, KeyTable, sizeof KeyTable), 0);
      continue;
    }
    const SortKey& key = KeyTable[c.index];
    EXPECT_EQ(key.fieldNumber, c.field);
    EXPECT_STREQ(key.typeTag, c.type);
    EXPECT_STREQ(key.orderTag, c.order);
  }
}

TEST(ParseSortKeyTest, EmptyNameWithoutEmptyFieldFails) {
  setTitle("id\tname");
  EXPECT_EQ(parseSortKey("sU", 0), ERR_KEY_FIELD);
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
    setTitle(c.title);
    std::memset(KeyTable, 0, sizeof KeyTable);
    ASSERT_EQ(parseSortKey(c.argument.c_str(), 0,
                           c.otherForm.empty() ? nullptr : c.otherForm.c_str()), c.field == 0 ? ERR_KEY_FIELD : 0);
    EXPECT_EQ(KeyTable[0].fieldNumber, c.field);
  }
}

TEST(ParseSortKeyTest, FieldNameOf999BytesMatches) {
  std::string name(999, 'n');
  setTitle("id\t" + name);
  EXPECT_EQ(parseSortKey(("lD" + name).c_str(), 0), 0);
  EXPECT_EQ(KeyTable[0].fieldNumber, 2);
}

}  // namespace
}  // namespace qarvel
