#include "records/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "main/status.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::OpenText;
using testing::TempDir;

// Loads `bytes` (title line first) with the given key arguments.
int32_t Load(const TempDir& dir, const std::string& bytes,
             const std::vector<std::string>& keys) {
  std::memset(RecordTable.data(), 0, sizeof(LineRecord) * 16);
  auto in = OpenText(dir, bytes);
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

std::vector<Place> Places() {
  std::vector<Place> places;
  for (int32_t i = 0; i < recordCount; ++i) {
    places.push_back({RecordTable[i].lineOffset, RecordTable[i].lineLength});
  }
  return places;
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
    ASSERT_EQ(Load(dir, "k\n" + c.data, {"sUk"}), 0);
    EXPECT_EQ(Places(), c.places);
  }
}

TEST(LoadRecordsTest, RestOfALongTitleLoadsAsData) {
  TempDir dir;
  // A title of 5003 bytes: its last 4 bytes are data.
  ASSERT_EQ(Load(dir, "id\t" + std::string(5000, 'x') + "\r\nv\n", {"sUid"}),
            0);
  EXPECT_EQ(std::strlen(TitleLine), 4999u);
  ASSERT_EQ(Places(), (std::vector<Place>{{4999, 4}, {5005, 1}}));
  EXPECT_STREQ(RecordTable[0].textKeys[0], "xxxx");
}

TEST(LoadRecordsTest, KeyValuesGoToTheKeysSlots) {
  TempDir dir;
  ASSERT_EQ(Load(dir, "id\tname\tage\tscore\n7\tkiwi\t41\t-2.5e1\n",
                 {"sUname", "lDage", "dUscore", "sDid"}),
            0);
  ASSERT_EQ(recordCount, 1);
  const LineRecord& r = RecordTable[0];
  EXPECT_EQ(r.lineOffset, 18);
  EXPECT_EQ(r.lineLength, 16);
  EXPECT_STREQ(r.textKeys[0], "kiwi");
  EXPECT_EQ(r.longKeys[1], 41);
  EXPECT_EQ(r.doubleKeys[2], -25.0);
  EXPECT_STREQ(r.textKeys[3], "7");
  // The other slots of each index stay zero.
  EXPECT_EQ(r.longKeys[0], 0);
  EXPECT_EQ(r.doubleKeys[0], 0.0);
  EXPECT_STREQ(r.textKeys[1], "");
  EXPECT_EQ(r.doubleKeys[1], 0.0);
  EXPECT_STREQ(r.textKeys[2], "");
  EXPECT_EQ(r.longKeys[2], 0);
}

TEST(LoadRecordsTest, TextKeysKeepTheirFirst49Bytes) {
  TempDir dir;
  std::string text(80, 'x');
  text[48] = 'y';
  text[49] = 'z';
  ASSERT_EQ(Load(dir, "a\tb\n" + text + "\tshort\n\tmissing\n", {"sUa", "sUb"}),
            0);
  ASSERT_EQ(recordCount, 2);
  EXPECT_EQ(std::string(RecordTable[0].textKeys[0]), text.substr(0, 49));
  EXPECT_STREQ(RecordTable[0].textKeys[1], "short");
  EXPECT_STREQ(RecordTable[1].textKeys[0], "");
  EXPECT_STREQ(RecordTable[1].textKeys[1], "missing");
}

TEST(LoadRecordsTest, FullTableAndOneMore) {
  TempDir dir;
  std::string data;
  for (int i = 0; i < kMaxRecords; ++i) data += "x\n";
  ASSERT_EQ(Load(dir, "k\n" + data + "\n\n", {"sUk"}), 0);
  EXPECT_EQ(recordCount, kMaxRecords);
  EXPECT_EQ(RecordTable[kMaxRecords - 1].lineOffset, 2 * kMaxRecords);
  EXPECT_EQ(Load(dir, "k\n" + data + "y", {"sUk"}), ERR_LOAD_CAPACITY);
}

// A file of `size` bytes: a title line, then NUL bytes (lines that start
// with NUL count as empty), then one line at the very end.
class SparseFile final : public RawInputFile {
 public:
  SparseFile(uint64_t size, std::string head, std::string tail)
      : size_(size), head_(std::move(head)), tail_(std::move(tail)) {}

  int64_t ReadAt(uint64_t offset, char* buffer, size_t n) override {
    if (offset >= size_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    std::memset(buffer, 0, n);
    Copy(head_, 0, offset, buffer, n);
    Copy(tail_, size_ - tail_.size(), offset, buffer, n);
    return static_cast<int64_t>(n);
  }
  int64_t Size() override { return static_cast<int64_t>(size_); }

 private:
  // Copies the part of `part` (which lies at `start` in the file) that
  // falls in [offset, offset + n) into `buffer`, which holds that range.
  static void Copy(const std::string& part, uint64_t start, uint64_t offset, char* buffer,
                   size_t n) {
    uint64_t from = std::max(start, offset);
    uint64_t to = std::min(start + part.size(), offset + n);
    if (from < to) std::memcpy(buffer + (from - offset), part.data() + (from - start), to - from);
  }

  uint64_t size_;
  std::string head_, tail_;
};

TEST(LoadRecordsTest, ALineBeyondA32BitOffsetFails) {
  const uint64_t just_fits = 2147483648ull;  // last line at 2147483647
  for (uint64_t size : {just_fits, just_fits + 1}) {
    SCOPED_TRACE(size);
    SparseFile file(size, "k\n", "\nx");
    auto text = std::make_unique<TextInput>(file);
    TextInput& in = *text;
    ASSERT_EQ(readTitleLine(in), 0);
    keyCount = 1;
    ASSERT_EQ(parseSortKey("sUk", 0), 0);
    if (size == just_fits) {
      ASSERT_EQ(loadRecords(in), 0);
      ASSERT_EQ(recordCount, 1);
      EXPECT_EQ(RecordTable[0].lineOffset, 2147483647);
    } else {
      EXPECT_EQ(loadRecords(in), ERR_LOAD_READ);
    }
  }
}

// Hands out its first 300000 bytes of lines, then fails.
class FailingFile final : public RawInputFile {
 public:
  int64_t ReadAt(uint64_t offset, char* buffer, size_t n) override {
    static const std::string lines = [] {
      std::string w = "k\n";
      while (w.size() < 300000) w += std::string(99, 'x') + "\n";
      return w;
    }();
    if (offset + n > lines.size()) return -1;
    std::memcpy(buffer, lines.data() + offset, n);
    return static_cast<int64_t>(n);
  }
  int64_t Size() override { return -1; }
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
