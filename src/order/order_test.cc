#include "order/order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace qarvel {
namespace {

// Sets the KeyTable from letters alone ("sU", "lD", ...); field numbers play
// no part in ordering.
void SetKeys(const std::vector<std::string>& keys) {
  keyCount = static_cast<int32_t>(keys.size());
  for (int32_t k = 0; k < keyCount; ++k) {
    KeyTable[k].fieldNumber = k + 1;
    KeyTable[k].typeTag[0] = static_cast<char>(std::tolower(keys[k][0]));
    KeyTable[k].typeTag[1] = '\0';
    KeyTable[k].orderTag[0] = static_cast<char>(std::tolower(keys[k][1]));
    KeyTable[k].orderTag[1] = '\0';
  }
}

// One key value: text for "s" keys, a number for the others.
struct Value {
  std::string text;
  double number = 0;
};

LineRecord Record(const std::vector<Value>& values) {
  LineRecord r{};
  for (size_t k = 0; k < values.size(); ++k) {
    switch (KeyTable[k].typeTag[0]) {
      case 's':
        std::strncpy(r.textKeys[k], values[k].text.c_str(), kTextKeySize - 1);
        break;
      case 'l':
        r.longKeys[k] = static_cast<int32_t>(values[k].number);
        break;
      case 'd':
        r.doubleKeys[k] = values[k].number;
        break;
    }
  }
  return r;
}

struct CompareCase {
  const char* name;
  std::vector<std::string> keys;
  std::vector<Value> a, b;
  int32_t result;
};

TEST(CompareRecordsTest, KeyByKey) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<CompareCase> cases = {
      {"upper case before lower", {"sU"}, {{"B"}}, {{"a"}}, -1},
      {"prefix first", {"sU"}, {{"ab"}}, {{"abc"}}, -1},
      {"empty first", {"sU"}, {{""}}, {{"a"}}, -1},
      {"high bytes after ascii", {"sU"}, {{"\x83" "A"}}, {{"z"}}, 1},
      {"equal texts", {"sU"}, {{"x"}}, {{"x"}}, 0},
      {"descending text", {"sD"}, {{"b"}}, {{"a"}}, -1},
      {"negative integer first", {"lU"}, {{"", -5}}, {{"", 3}}, -1},
      {"integer extremes", {"lU"}, {{"", -2147483648.0}}, {{"", 2147483647}},
       -1},
      {"descending integer", {"lD"}, {{"", 41}}, {{"", 7}}, -1},
      {"reals", {"dU"}, {{"", -1e300}}, {{"", 1e300}}, -1},
      {"zeros tie, next key decides", {"dU", "sU"}, {{"", -0.0}, {"b"}},
       {{"", 0.0}, {"a"}}, 1},
      {"nan is greater as a", {"dU"}, {{"", nan}}, {{"", 1}}, 1},
      {"nan is greater as b too", {"dU"}, {{"", 1}}, {{"", nan}}, 1},
      {"two nans", {"dD"}, {{"", nan}}, {{"", nan}}, -1},
      {"name then age", {"sU", "lD"}, {{"amy"}, {"", 30}}, {{"amy"}, {"", 25}},
       -1},
      {"first key decides", {"sU", "lD"}, {{"amy"}, {"", 1}},
       {{"bob"}, {"", 99}}, -1},
      {"all equal", {"sU", "lU", "dU"}, {{"a"}, {"", 1}, {"", 2}},
       {{"a"}, {"", 1}, {"", 2}}, 0},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetKeys(c.keys);
    EXPECT_EQ(compareRecords(Record(c.a), Record(c.b)), c.result);
  }
}

// Random records whose keys often tie, share long prefixes, and hold the
// awkward values: signed zeros, NaN, extremes, texts of 49 bytes.
void FillRandomTable(std::mt19937& random, int32_t count) {
  static const std::vector<std::string> texts = {
      "", "a", "ab", "abc", "B", "\x83\x41", "\x83\x41\x83\x42",
      "\xff", "same-long-prefix-000000000000000001",
      "same-long-prefix-000000000000000002",
      std::string(49, 'z'), std::string(48, 'z'),
  };
  static const std::vector<double> numbers = {
      0.0, -0.0, 1.0, -1.0, 1e300, -1e300, 2147483647.0, -2147483648.0,
      std::numeric_limits<double>::infinity(), 5e-324};
  static const std::vector<int32_t> longs = {0, 1, -1, 7, 2147483647,
                                             -2147483647 - 1};
  for (int32_t i = 0; i < count; ++i) {
    LineRecord& r = RecordTable[i];
    r = LineRecord{};
    r.lineOffset = i;
    for (int32_t k = 0; k < keyCount; ++k) {
      const std::string& text = texts[random() % texts.size()];
      std::memcpy(r.textKeys[k], text.c_str(), text.size() + 1);
      r.longKeys[k] = longs[random() % longs.size()];
      r.doubleKeys[k] = numbers[random() % numbers.size()];
    }
    prepareSortEntry(i);
  }
  recordCount = count;
}

TEST(SortRecordsTest, OrdersAsCompareRecordsAndKeepsTiesInInputOrder) {
  std::mt19937 random(2026);
  const std::vector<std::vector<std::string>> key_sets = {
      {"sU"}, {"sD"}, {"lU"}, {"lD"}, {"dU"}, {"dD"},
      {"sU", "lD", "dU"}, {"lU", "sD"}, {"dD", "lU", "sU"},
      {"sU", "sU", "sD", "lU", "lD", "dU", "dD", "sU", "lU", "dU"},
  };
  for (const auto& keys : key_sets) {
    SCOPED_TRACE(keys[0] + " and " + std::to_string(keys.size() - 1) + " more");
    SetKeys(keys);
    FillRandomTable(random, 3000);
    sortRecords();
    std::vector<bool> seen(3000);
    for (int32_t i = 0; i < recordCount; ++i) {
      ASSERT_FALSE(seen[SortEntries[i].record]);
      seen[SortEntries[i].record] = true;
      if (i == 0) continue;
      const LineRecord& a = RecordTable[SortEntries[i - 1].record];
      const LineRecord& b = RecordTable[SortEntries[i].record];
      int32_t c = compareRecords(a, b);
      ASSERT_LE(c, 0) << "at " << i;
      if (c == 0) {
        ASSERT_LT(a.lineOffset, b.lineOffset) << "at " << i;
      }
    }
  }
}

TEST(SortRecordsTest, NansDoNotBreakTheSort) {
  std::mt19937 random(7);
  SetKeys({"dU", "lD"});
  FillRandomTable(random, 5000);
  for (int32_t i = 0; i < recordCount; i += 3) {
    RecordTable[i].doubleKeys[0] = std::numeric_limits<double>::quiet_NaN();
    prepareSortEntry(i);
  }
  sortRecords();
  std::vector<int32_t> order;
  for (int32_t i = 0; i < recordCount; ++i) order.push_back(SortEntries[i].record);
  // The records without a NaN keep compareRecords' order among themselves.
  const LineRecord* previous = nullptr;
  for (int32_t index : order) {
    const LineRecord& r = RecordTable[index];
    if (std::isnan(r.doubleKeys[0])) continue;
    if (previous != nullptr) {
      ASSERT_LE(compareRecords(*previous, r), 0);
    }
    previous = &r;
  }
  std::sort(order.begin(), order.end());
  for (int32_t i = 0; i < recordCount; ++i) ASSERT_EQ(order[i], i);
}

TEST(SortRecordsTest, ANanMovesOnlyItsOwnRecord) {
  // Three equal leading keys fill the packed bytes, so the NaN lies beyond
  // them; the records 1 and 0 must still come out as 0 before 1.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& keys : std::vector<std::vector<std::string>>{
           {"dU", "dU", "dU", "dU"}, {"dU", "dU", "dU", "dD"}}) {
    SCOPED_TRACE(keys.back());
    SetKeys(keys);
    const double values[] = {1, nan, 0};
    recordCount = 3;
    for (int32_t i = 0; i < 3; ++i) {
      RecordTable[i] = LineRecord{};
      RecordTable[i].doubleKeys[3] = values[i];
      prepareSortEntry(i);
    }
    sortRecords();
    std::vector<uint32_t> numbers;
    for (int32_t i = 0; i < 3; ++i) {
      if (!std::isnan(RecordTable[SortEntries[i].record].doubleKeys[3])) {
        numbers.push_back(SortEntries[i].record);
      }
    }
    const std::vector<uint32_t> expected =
        keys.back() == "dU" ? std::vector<uint32_t>{2, 0}
                            : std::vector<uint32_t>{0, 2};
    EXPECT_EQ(numbers, expected);
  }
}

TEST(SortRecordsTest, TheSortInPlaceGivesTheSameOrder) {
  // Where no scratch memory can be had, a comparison sort in place runs
  // instead of the radix sort: the order must not change.
  std::mt19937 random(11);
  for (const auto& keys : std::vector<std::vector<std::string>>{
           {"sU", "lD", "dU"}, {"dD", "lU", "sU", "sD"}}) {
    SetKeys(keys);
    FillRandomTable(random, 4000);
    std::vector<SortEntry> radix(SortEntries.data(), SortEntries.data() + recordCount);
    std::vector<SortEntry> scratch(recordCount);
    sortEntries(radix.data(), radix.size(), scratch.data());
    std::vector<SortEntry> inPlace(SortEntries.data(), SortEntries.data() + recordCount);
    sortEntries(inPlace.data(), inPlace.size(), nullptr);
    ASSERT_EQ(inPlace.size(), radix.size());
    for (size_t i = 0; i < radix.size(); ++i) {
      ASSERT_EQ(inPlace[i].record, radix[i].record) << "at " << i;
    }
  }
}

TEST(SortRecordsTest, NoRecordOrOne) {
  SetKeys({"sU"});
  recordCount = 0;
  sortRecords();
  recordCount = 1;
  prepareSortEntry(0);
  sortRecords();
  EXPECT_EQ(SortEntries[0].record, 0u);
}

}  // namespace
}  // namespace qarvel
