#include "records/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "main/status.h"
#include "records/sort_entry.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::openText;
using testing::TempDir;

// Loads `bytes` (title line first) with the given key arguments.
int32_t load(const TempDir& dir, const std::string& bytes,
             const std::vector<std::string>& keys) {
  auto in = openText(dir, bytes);
  EXPECT_EQ(readTitleLine(*in), 0);
  keyCount = static_cast<int32_t>(keys.size());
  for (int32_t i = 0; i < keyCount; ++i) {
    EXPECT_EQ(parseSortKey(keys[i].c_str(), i), 0) << keys[i];
  }
  return loadRecords(*in);
}

struct Place {
  int32_t offset;
  int32_t length;
  bool operator==(const Place&) const = default;
};

// Where each record's line lies, in input order (before the sort).
std::vector<Place> places() {
  std::vector<Place> places;
  for (int32_t i = 0; i < recordCount; ++i) {
    places.push_back({SortEntries[i].lineOffset, static_cast<int32_t>(SortEntries[i].lineLength)});
  }
  return places;
}

// Key values laid out by hand: a text and its NUL, 4 bytes of an integer,
// 8 bytes of a double, in the machine's order.
class Values {
 public:
  Values& text(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back('\0');
    return *this;
  }
  Values& integer(int32_t value) { return raw(&value, sizeof value); }
  Values& real(double value) { return raw(&value, sizeof value); }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  Values& raw(const void* value, size_t size) {
    const auto* p = static_cast<const unsigned char*>(value);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
  }
  std::vector<unsigned char> bytes_;
};

// The key values takeKeyValues takes from `line` with the given keys,
// resolved against `title`.
std::vector<unsigned char> taken(const char* title, const std::vector<std::string>& keys,
                                 const char* line) {
  std::strcpy(TitleLine, title);
  keyCount = static_cast<int32_t>(keys.size());
  for (int32_t i = 0; i < keyCount; ++i) {
    EXPECT_EQ(parseSortKey(keys[i].c_str(), i), 0) << keys[i];
  }
  unsigned char values[kMaxRecordBytes];
  size_t size = takeKeyValues(line, values);
  return {values, values + size};
}

// The values the RecordTable keeps for record `index`, `size` bytes.
std::vector<unsigned char> kept(int32_t index, size_t size) {
  const unsigned char* values = RecordTable[index].values;
  return {values, values + size};
}

struct LoadCase {
  const char* name;
  std::string data;  // follows the title line "k\n" (2 bytes)
  std::vector<Place> places;
};

TEST(LoadRecordsTest, OneRecordPerNonEmptyLineOrPiece) {
  const std::vector<LoadCase> cases = {
      {"no data", "", {}},
      {"only empty lines", "\n\r\n\n", {}},
      {"plain", "ab\ncde\n", {{2, 2}, {5, 3}}},
      {"crs are not text", "a\rb\r\nc\r\n", {{2, 2}, {7, 1}}},
      {"empty lines skipped", "\n\nab\n\n", {{4, 2}}},
      {"no final line end", "ab\ncd", {{2, 2}, {5, 2}}},
      {"blanks are text", " \t\n", {{2, 2}}},
      {"0x1a cuts", "ab\ncd\x1a" "ef\ngh\n", {{2, 2}, {5, 2}}},
      {"nul ends the text", std::string("ab\0cd\n\0x\n", 9), {{2, 2}}},
      {"999 bytes", std::string(999, 'a') + "\n", {{2, 999}}},
      {"1000 bytes", std::string(1000, 'a') + "\n", {{2, 999}, {1001, 1}}},
      {"1000 bytes, cr lf", std::string(1000, 'a') + "\r\n",
       {{2, 999}, {1001, 1}}},
      {"999 bytes then cr lf", std::string(999, 'a') + "\r\nb\n",
       {{2, 999}, {1003, 1}}},
      {"2000 bytes", std::string(2000, 'a'),
       {{2, 999}, {1001, 999}, {2000, 2}}},
  };
  TempDir dir;
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(load(dir, "k\n" + c.data, {"sUk"}), 0);
    EXPECT_EQ(places(), c.places);
  }
}

TEST(LoadRecordsTest, RestOfALongTitleLoadsAsData) {
  TempDir dir;
  // A title of 5003 bytes: its last 4 bytes are data.
  ASSERT_EQ(load(dir, "id\t" + std::string(5000, 'x') + "\r\nv\n", {"sUid"}),
            0);
  EXPECT_EQ(std::strlen(TitleLine), 4999u);
  ASSERT_EQ(places(), (std::vector<Place>{{4999, 4}, {5005, 1}}));
  // "xxxx" and its NUL lie whole in the key bytes.
  EXPECT_TRUE(SortEntries[0].complete);
  EXPECT_EQ(SortEntries[0].key[0], 0x7878787800000000u);
}

TEST(TakeKeyValuesTest, EachKeyInTurnInItsTypesForm) {
  EXPECT_EQ(taken("id\tname\tage\tscore", {"sUname", "lDage", "dUscore", "sDid"},
                  "7\tkiwi\t41\t-2.5e1"),
            Values().text("kiwi").integer(41).real(-25.0).text("7").bytes());
  // Two keys on one field each have their value.
  EXPECT_EQ(taken("a\tb", {"lUb", "sUb", "lDb"}, "x\t-12"),
            Values().integer(-12).text("-12").integer(-12).bytes());
}

TEST(TakeKeyValuesTest, TextsKeepTheirFirst49Bytes) {
  std::string text(80, 'x');
  text[48] = 'y';
  text[49] = 'z';
  EXPECT_EQ(taken("a\tb", {"sUa", "sUb"}, (text + "\tshort").c_str()),
            Values().text(text.substr(0, 49)).text("short").bytes());
  EXPECT_EQ(taken("a\tb", {"sUa", "sUb"}, "\tmissing"),
            Values().text("").text("missing").bytes());
  EXPECT_EQ(taken("a\tb", {"sUa", "sUb"}, "only"), Values().text("only").text("").bytes());
}

TEST(LoadRecordsTest, KeepsTheValuesOfRecordsTheirEntriesDoNotHold) {
  TempDir dir;
  const std::string longName(30, 'n');
  ASSERT_EQ(load(dir,
                 "name\tage\n" + longName + "\t41\nkiwi\t7\n" + longName + "x\t-3\n",
                 {"sUname", "lDage"}),
            0);
  ASSERT_EQ(recordCount, 3);
  EXPECT_FALSE(SortEntries[0].complete);
  EXPECT_TRUE(SortEntries[1].complete);  // "kiwi", NUL, 4 bytes: 9 of 24
  EXPECT_FALSE(SortEntries[2].complete);
  EXPECT_EQ(kept(0, 35), Values().text(longName).integer(41).bytes());
  EXPECT_EQ(kept(2, 36), Values().text(longName + "x").integer(-3).bytes());
}

TEST(LoadRecordsTest, FullTableAndOneMore) {
  TempDir dir;
  std::string data;
  for (int i = 0; i < kMaxRecords; ++i) data += "x\n";
  ASSERT_EQ(load(dir, "k\n" + data + "\n\n", {"sUk"}), 0);
  EXPECT_EQ(recordCount, kMaxRecords);
  EXPECT_EQ(SortEntries[kMaxRecords - 1].lineOffset, 2 * kMaxRecords);
  EXPECT_EQ(load(dir, "k\n" + data + "y", {"sUk"}), ERR_LOAD_CAPACITY);
}

// A file of `size` bytes: a title line, then NUL bytes (lines that start
// with NUL count as empty), then one line at the very end.
class SparseFile final : public RawInputFile {
 public:
  SparseFile(uint64_t size, std::string head, std::string tail)
      : size_(size), head_(std::move(head)), tail_(std::move(tail)) {}

  int64_t readAt(uint64_t offset, char* buffer, size_t n) override {
    if (offset >= size_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    std::memset(buffer, 0, n);
    copy(head_, 0, offset, buffer, n);
    copy(tail_, size_ - tail_.size(), offset, buffer, n);
    return static_cast<int64_t>(n);
  }
  int64_t size() override { return static_cast<int64_t>(size_); }

 private:
  // Copies the part of `part` (which lies at `start` in the file) that
  // falls in [offset, offset + n) into `buffer`, which holds that range.
  static void copy(const std::string& part, uint64_t start, uint64_t offset, char* buffer,
                   size_t n) {
    uint64_t from = std::max(start, offset);
    uint64_t to = std::min(start + part.size(), offset + n);
    if (from < to) std::memcpy(buffer + (from - offset), part.data() + (from - start), to - from);
  }

  uint64_t size_;
  std::string head_, tail_;
};

TEST(LoadRecordsTest, ALineBeyondA32BitOffsetFails) {
  const uint64_t justFits = 2147483648ull;  // last line at 2147483647
  for (uint64_t size : {justFits, justFits + 1}) {
    SCOPED_TRACE(size);
    SparseFile file(size, "k\n", "\nx");
    auto text = std::make_unique<TextInput>(file);
    TextInput& in = *text;
    ASSERT_EQ(readTitleLine(in), 0);
    keyCount = 1;
    ASSERT_EQ(parseSortKey("sUk", 0), 0);
    if (size == justFits) {
      ASSERT_EQ(loadRecords(in), 0);
      ASSERT_EQ(recordCount, 1);
      EXPECT_EQ(SortEntries[0].lineOffset, 2147483647);
    } else {
      EXPECT_EQ(loadRecords(in), ERR_LOAD_READ);
    }
  }
}

// Hands out its first 300000 bytes of lines, then fails.
class FailingFile final : public RawInputFile {
 public:
  int64_t readAt(uint64_t offset, char* buffer, size_t n) override {
    static const std::string kLines = [] {
      std::string w = "k\n";
      while (w.size() < 300000) w += std::string(99, 'x') + "\n";
      return w;
    }();
    if (offset + n > kLines.size()) return -1;
    std::memcpy(buffer, kLines.data() + offset, n);
    return static_cast<int64_t>(n);
  }
  int64_t size() override { return -1; }
};

TEST(LoadRecordsTest, AReadErrorFails) {
  FailingFile file;
  auto text = std::make_unique<TextInput>(file);
  TextInput& in = *text;
  ASSERT_EQ(readTitleLine(in), 0);
  keyCount = 1;
  ASSERT_EQ(parseSortKey("sUk", 0), 0);
  EXPECT_EQ(loadRecords(in), ERR_LOAD_READ);
}

}  // namespace
}  // namespace qarvel
