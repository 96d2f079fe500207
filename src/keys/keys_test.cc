#include "keys/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "status/status.h"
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
      {"sUdup", 0, 0, 4, KeyType::TEXT, false},  // the first of two equal names
      {"sU", 0, 0, 6, KeyType::TEXT, false},     // an empty name matches an empty field
      {"sUna me", 0, 0, 7, KeyType::TEXT, false},
      {"sU\x96\xBC\x91\x4F", 0, 0, 8, KeyType::TEXT, false},
      {"SuName", 0, ERR_KEY_FIELD, 0, KeyType::TEXT, false},
      {"sUnam", 0, ERR_KEY_FIELD, 0, KeyType::TEXT, false},
      {"sUname ", 0, ERR_KEY_FIELD, 0, KeyType::TEXT, false},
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
