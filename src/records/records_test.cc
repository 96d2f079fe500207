#include "records/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "order/order.h"
#include "output/output.h"
#include "runs/budget.h"
#include "runs/runs.h"
#include "status/status.h"
#include "records/sort_entry.h"
#include "testing/memory_output.h"
#include "testing/quiet_progress.h"
#include "testing/reading_model.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

// The tests' runs show no progress.
using testing::quiet;

using testing::openText;
using testing::TempDir;

// A run's keys and records, as loading leaves them.
struct Loaded {
  KeyTable keys;
  RecordTable records;
};

// Loads `bytes` (title line first) with the given key arguments.
Status load(const TempDir& dir, const std::string& bytes, const std::vector<std::string>& keys,
            Loaded* loaded) {
  auto in = openText(dir, bytes);
  LineBuffer title;
  EXPECT_EQ(readTitleLine(*in, &title), 0);
  for (const std::string& key : keys) {
    EXPECT_EQ(parseSortKey(key.c_str(), title.data(), &loaded->keys), 0) << key;
  }
  return loadRecords(*in, loaded->keys, TextEncoding::SHIFT_JIS, &loaded->records, quiet);
}

// Where each record's line starts, in input order (before the sort).
std::vector<uint64_t> offsets(const RecordTable& records) {
  std::vector<uint64_t> offsets;
  for (size_t i = 0; i < records.recordCount(); ++i) {
    offsets.push_back(records.entries()[i].source);
  }
  return offsets;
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
  Values& date(uint64_t value) { return raw(&value, sizeof value); }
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
  KeyTable table;
  for (const std::string& key : keys) {
    EXPECT_EQ(parseSortKey(key.c_str(), title, &table), 0) << key;
  }
  unsigned char values[kMaxKeyValuesBytes];
  size_t size = takeKeyValues(table, TextEncoding::SHIFT_JIS, line, values);
  return {values, values + size};
}

// The values kept for record `index` of `records`, `size` bytes.
std::vector<unsigned char> kept(const RecordTable& records, size_t index, size_t size) {
  const unsigned char* values = records.kept()[records.entries()[index].kept].bytes;
  return {values, values + size};
}

struct LoadCase {
  const char* name;
  std::string data;  // follows the title line "k\n" (2 bytes)
  std::vector<uint64_t> offsets;
};

TEST(LoadRecordsTest, OneRecordPerNonEmptyLine) {
  const std::vector<LoadCase> cases = {
      {"no data", "", {}},
      {"only empty lines", "\n\r\n\n", {}},
      {"plain", "ab\ncde\n", {2, 5}},
      {"crs are not text", "a\rb\r\nc\r\n", {2, 7}},
      {"empty lines skipped", "\n\nab\n\n", {4}},
      {"no final line end", "ab\ncd", {2, 5}},
      {"blanks are text", " \t\n", {2}},
      {"0x1a cuts", "ab\ncd\x1a" "ef\ngh\n", {2, 5}},
      {"nul ends the text", std::string("ab\0cd\n\0x\n", 9), {2}},
      {"long lines are whole", std::string(1000, 'a') + "\r\n" + std::string(100000, 'b') + "\nc",
       {2, 1004, 101005}},
  };
  TempDir dir;
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    ASSERT_EQ(load(dir, "k\n" + c.data, {"sUk"}, &loaded), 0);
    EXPECT_EQ(offsets(loaded.records), c.offsets);
  }
}

TEST(LoadRecordsTest, TheDataFollowALongTitle) {
  TempDir dir;
  Loaded loaded;
  ASSERT_EQ(load(dir, "id\t" + std::string(5000, 'x') + "\r\nv\n", {"sUid"}, &loaded), 0);
  EXPECT_EQ(offsets(loaded.records), (std::vector<uint64_t>{5005}));
  // "v" and its NUL lie whole in the key bytes.
  EXPECT_TRUE(loaded.records.entries()[0].complete);
  EXPECT_EQ(loaded.records.entries()[0].key[0], 0x7600000000000000u);
}

TEST(TakeKeyValuesTest, EachKeyInTurnInItsTypesForm) {
  EXPECT_EQ(taken("id\tname\tage\tscore", {"sUname", "lDage", "dUscore", "sDid"},
                  "7\tkiwi\t41\t-2.5e1"),
            Values().text("kiwi").integer(41).real(-25.0).text("7").bytes());
  // Two keys on one field each have their value.
  EXPECT_EQ(taken("a\tb", {"lUb", "sUb", "lDb"}, "x\t-12"),
            Values().integer(-12).text("-12").integer(-12).bytes());
  // A date key: a second past midnight, and a field that holds no date.
  EXPECT_EQ(taken("when\tx", {"tUwhen", "tDx"}, "0:00:01\tnone"),
            Values().date(uint64_t{1000000} ^ (uint64_t{1} << 63)).date(DateKey::kUnreadable)
                .bytes());
  // An integer key reads what a real key reads.
  EXPECT_EQ(taken("a", {"lUa"}, "7.25e1"), Values().integer(72).bytes());
}

TEST(TakeKeyValuesTest, TextsKeepTheFieldTextWhole) {
  std::string text(1200, 'x');
  text[48] = 'y';
  text[998] = 'z';
  EXPECT_EQ(taken("a\tb", {"sUa", "sUb"}, (text + "\tshort").c_str()),
            Values().text(text.substr(0, 999)).text("short").bytes());
  EXPECT_EQ(taken("a\tb", {"sUa", "sUb"}, "\tmissing"),
            Values().text("").text("missing").bytes());
  EXPECT_EQ(taken("a\tb", {"sUa", "sUb"}, "only"), Values().text("only").text("").bytes());
}

TEST(LoadRecordsTest, KeepsTheValuesOfRecordsTheirEntriesDoNotHold) {
  TempDir dir;
  const std::string longName(30, 'n');
  Loaded loaded;
  ASSERT_EQ(load(dir,
                 "name\tage\n" + longName + "\t41\nkiwi\t7\n" + longName + "x\t-3\n",
                 {"sUname", "lDage"}, &loaded),
            0);
  const RecordTable& records = loaded.records;
  ASSERT_EQ(records.recordCount(), 3u);
  EXPECT_FALSE(records.entries()[0].complete);
  EXPECT_TRUE(records.entries()[1].complete);  // "kiwi", NUL, 4 bytes: 9 of 24
  EXPECT_FALSE(records.entries()[2].complete);
  EXPECT_EQ(kept(records, 0, 35), Values().text(longName).integer(41).bytes());
  EXPECT_EQ(kept(records, 2, 36), Values().text(longName + "x").integer(-3).bytes());
}

TEST(LoadRecordsTest, AMillionRecords) {
  std::string data = "k\n";
  for (int i = 0; i < 1000000; ++i) data += "x\n";
  testing::MemoryFile file(data);
  HeldInput copy(file);
  ASSERT_TRUE(copy.take());
  TextInput in(copy);
  LineBuffer title;
  ASSERT_EQ(readTitleLine(in, &title), 0);
  KeyTable keys;
  ASSERT_EQ(parseSortKey("sUk", title.data(), &keys), 0);
  RecordTable records;
  ASSERT_TRUE(records.reserve(mostRecords(copy.held(0))));
  ASSERT_EQ(loadRecords(in, keys, TextEncoding::SHIFT_JIS, &records, quiet), 0);
  ASSERT_EQ(records.recordCount(), 1000000u);
  EXPECT_EQ(records.entries()[999999].source, 2u * 1000000);
}

// A file of `size` bytes with a few parts, each at its offset, and NULs
// around them, as far as reading a window near them reaches. Its bytes
// further away are left as the buffer held them: reading seeks past them
// and nothing reads them, and a copy of the whole file, as large as it is,
// then takes no memory for them.
class SparseFile final : public RawInputFile {
 public:
  struct Part {
    uint64_t offset;
    std::string bytes;
  };
  SparseFile(uint64_t size, std::vector<Part> parts) : size_(size), parts_(std::move(parts)) {}

  int64_t readAt(uint64_t offset, char* buffer, size_t n) override {
    if (offset >= size_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    constexpr uint64_t kReach = uint64_t{1} << 20;
    for (const Part& part : parts_) {
      const uint64_t start = part.offset - std::min(part.offset, kReach);
      put(start, std::string(part.offset - start, '\0'), offset, buffer, n);
      put(part.offset + part.bytes.size(), std::string(kReach, '\0'), offset, buffer, n);
    }
    for (const Part& part : parts_) put(part.offset, part.bytes, offset, buffer, n);
    return static_cast<int64_t>(n);
  }
  int64_t size() override { return static_cast<int64_t>(size_); }

 private:
  // Writes the part of `bytes` (which lie at `at` in the file) that falls
  // in [offset, offset + n) into `buffer`, which holds that range.
  static void put(uint64_t at, const std::string& bytes, uint64_t offset, char* buffer,
                  size_t n) {
    const uint64_t from = std::max(at, offset);
    const uint64_t to = std::min(at + bytes.size(), offset + n);
    if (from < to) std::memcpy(buffer + (from - offset), bytes.data() + (from - at), to - from);
  }

  uint64_t size_;
  std::vector<Part> parts_;
};

// Loads the records of `file` with one text key on field "k".
Status loadWithTextKey(RawInputFile& file, RecordTable* records) {
  TextInput in(file);
  LineBuffer title;
  EXPECT_EQ(readTitleLine(in, &title), 0);
  KeyTable keys;
  EXPECT_EQ(parseSortKey("sUk", title.data(), &keys), 0);
  return loadRecords(in, keys, TextEncoding::SHIFT_JIS, records, quiet);
}

// Offsets past what 32 bits hold, signed and unsigned, through each step
// that keeps one: loading, the sort's ties in input order (in memory and
// in a run), and the copy pass reading the lines back from the held copy.
// The input is a title line, then two records alike in their key just
// before and after `boundary`, read from there on: a cut offset would name
// the wrong place, or sort the later record first. A 32-bit build cannot
// hold a copy that large; its runs read the same offsets.
TEST(LoadRecordsTest, LinesBeyond32BitOffsets) {
  const std::string expected = "k\tv\r\nx\t1\r\nx\t2\r\n";
  for (uint64_t boundary : {uint64_t{1} << 31, uint64_t{1} << 32}) {
    SCOPED_TRACE(boundary);
    SparseFile file(boundary + 4, {{0, "k\tv\n"}, {boundary - 4, "x\t1\n"}, {boundary, "x\t2\n"}});
    // The title, then a seek to the records.
    LineBuffer title;
    auto readFromBoundary = [&](TextInput& in) {
      EXPECT_EQ(readTitleLine(in, &title), 0);
      in.seek(boundary - 4);
    };

    TextInput in(file);
    readFromBoundary(in);
    KeyTable keys;
    ASSERT_EQ(parseSortKey("sUk", title.data(), &keys), 0);
    TempDir dir;
    RunSet runs(keys, kMinimumBudget, dir.path(""));
    ASSERT_EQ(runs.load(in, TextEncoding::SHIFT_JIS, quiet), 0);
    testing::MemoryOutput inRuns;
    ASSERT_EQ(runs.merge({title.data(), title.size()}, inRuns, quiet), 0);
    EXPECT_EQ(inRuns.bytes, expected);

    // In memory: the records loaded as from the copy (whose offsets are
    // the file's), and read back from it.
    if (sizeof(size_t) < sizeof(uint64_t)) continue;
    TextInput again(file);
    readFromBoundary(again);
    RecordTable records;
    ASSERT_EQ(loadRecords(again, keys, TextEncoding::SHIFT_JIS, &records, quiet), 0);
    HeldInput copy(file);
    ASSERT_TRUE(copy.take());
    ASSERT_EQ(offsets(records), (std::vector<uint64_t>{boundary - 4, boundary}));
    sortRecords(keys, records, quiet);
    testing::MemoryOutput inMemory;
    ASSERT_EQ(writeSortedOutput({title.data(), title.size()}, records, copy, {}, inMemory, quiet),
              0);
    EXPECT_EQ(inMemory.bytes, expected);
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
  RecordTable records;
  EXPECT_EQ(loadWithTextKey(file, &records), ERR_READ);
}

}  // namespace
}  // namespace qarvel
