#include "order/order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "keys/keys.h"
#include "records/key_types.h"
#include "records/records.h"
#include "testing/quiet_progress.h"
#include "testing/record_order.h"

namespace qarvel {
namespace {

// The tests' runs show no progress.
using testing::quiet;

// The keys of the test at hand.
KeyTable keys;

// Sets the keys from letters alone ("sU", "lD", ...); field numbers play
// no part in ordering.
void setKeys(const std::vector<std::string>& letters) {
  keys = KeyTable();
  for (const std::string& key : letters) {
    const KeyType type = key[0] == 's'   ? KeyType::TEXT
                         : key[0] == 'l' ? KeyType::INTEGER
                         : key[0] == 't' ? KeyType::DATE
                         : key[0] == 'j' ? KeyType::JAPANESE
                                         : KeyType::REAL;
    keys.add({keys.keyCount() + 1, type, key[1] == 'D'});
  }
}

// One key value: text for "s" and "j" keys (UTF-8 for "j"), a number for
// the others; for a "t" key, the reading's microseconds, NaN for an
// unreadable field.
struct Value {
  std::string text;
  double number = 0;
};

// Key values laid out as loading lays them out, one per key.
std::vector<unsigned char> bytes(const std::vector<Value>& values) {
  unsigned char bytes[kMaxKeyValuesBytes];
  unsigned char* out = bytes;
  for (size_t k = 0; k < values.size(); ++k) {
    switch (keys[static_cast<int32_t>(k)].type) {
      case KeyType::TEXT: TextKey::store(values[k].text.c_str(), out); break;
      case KeyType::JAPANESE:
        JapaneseKey::store(values[k].text.c_str(), TextEncoding::UTF8, out);
        break;
      case KeyType::INTEGER: IntegerKey::store(static_cast<int32_t>(values[k].number), out); break;
      case KeyType::REAL: RealKey::store(values[k].number, out); break;
      case KeyType::DATE: {
        const double micros = values[k].number;
        DateKey::store(std::isnan(micros) ? DateKey::kUnreadable
                                          : static_cast<uint64_t>(static_cast<int64_t>(micros)) ^
                                                (uint64_t{1} << 63),
                       out);
        break;
      }
    }
  }
  return {bytes, out};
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
      {"texts alike in 49 bytes", {"sU"}, {{std::string(49, 'k') + "b"}},
       {{std::string(49, 'k') + "a"}}, 1},
      {"texts alike in 998 bytes", {"sD"}, {{std::string(998, 'k') + "a"}},
       {{std::string(998, 'k') + "b"}}, 1},
      {"earlier date first", {"tU"}, {{"", -5}}, {{"", 86400e6}}, -1},
      {"later date first", {"tD"}, {{"", -5}}, {{"", 86400e6}}, 1},
      {"unreadable after dates", {"tU"}, {{"", nan}}, {{"", 86400e6}}, 1},
      {"unreadable after dates, descending", {"tD"}, {{"", 1}}, {{"", nan}}, -1},
      {"unreadable ones tie", {"tD", "sU"}, {{"", nan}, {"a"}}, {{"", nan}, {"b"}}, -1},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    setKeys(c.keys);
    std::vector<unsigned char> a = bytes(c.a), b = bytes(c.b);
    EXPECT_EQ(testing::compareRecords(keys, {a.data()}, {b.data()}), c.result);
  }
}

// The key values of the records the tests make, by record number.
std::vector<std::vector<unsigned char>> table;

KeyValues values(uint32_t record) { return {table[record].data()}; }

// The records of `table`, in turn; record i's line stands at offset i.
RecordTable records;

void addRecords() {
  records.clear();
  for (size_t i = 0; i < table.size(); ++i) {
    ASSERT_TRUE(records.add(i, table[i].data(), table[i].size(), keys));
  }
}

void sortRecords() { qarvel::sortRecords(keys, records, quiet); }

// Random records whose keys often tie, share long prefixes (past the sort
// entries' key bytes too), and hold the awkward values: signed zeros, NaN,
// extremes, texts of 49 and 999 bytes, kana.
void fillRandomTable(std::mt19937& random, int32_t count) {
  static const std::vector<std::string> kTexts = {
      "", "a", "ab", "abc", "B", "\x83\x41", "\x83\x41\x83\x42",
      "\xff", "same-long-prefix-000000000000000001",
      "same-long-prefix-000000000000000002",
      std::string(49, 'z'), std::string(48, 'z'),
      std::string(60, 'y') + "a", std::string(60, 'y') + "b",
      std::string(100, 'w') + "2", std::string(100, 'w') + "1",
      std::string(998, 'v') + "2", std::string(998, 'v') + "1", std::string(998, 'v'),
      "\xE3\x81\x82", "\xE3\x82\xA2", "\xEF\xBD\xB1\xEF\xBE\x9E",  // あ, ア, ｱﾞ in UTF-8
  };
  static const std::vector<double> kNumbers = {
      0.0, -0.0, 1.0, -1.0, 1e300, -1e300, 2147483647.0, -2147483648.0,
      std::numeric_limits<double>::infinity(), 5e-324};
  static const std::vector<double> kLongs = {0, 1, -1, 7, 2147483647, -2147483648.0};
  static const std::vector<double> kDates = {std::numeric_limits<double>::quiet_NaN(),
                                             0, -5, 86400e6, 6.4e16, 6.4e16 + 1};
  table.clear();
  for (int32_t i = 0; i < count; ++i) {
    std::vector<Value> values(keys.keyCount());
    for (int32_t k = 0; k < keys.keyCount(); ++k) {
      values[k].text = kTexts[random() % kTexts.size()];
      const std::vector<double>& numbers = keys[k].type == KeyType::INTEGER ? kLongs
                                           : keys[k].type == KeyType::DATE  ? kDates
                                                                            : kNumbers;
      values[k].number = numbers[random() % numbers.size()];
    }
    table.push_back(bytes(values));
  }
  addRecords();
}

// The records in the order the sort gave.
std::vector<uint32_t> sortedRecords() {
  std::vector<uint32_t> order;
  for (size_t i = 0; i < records.recordCount(); ++i) {
    order.push_back(static_cast<uint32_t>(records.entries()[i].source));
  }
  return order;
}

// The order the sort must give: compareRecordsTotal's, equal records in
// input order.
std::vector<uint32_t> expectedOrder() {
  std::vector<uint32_t> order(table.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) {
    return compareRecordsTotal(keys, values(a), values(b)) < 0;
  });
  return order;
}

TEST(SortRecordsTest, OrdersAsCompareRecordsAndKeepsTiesInInputOrder) {
  std::mt19937 random(2026);
  const std::vector<std::vector<std::string>> keySets = {
      {"sU"}, {"sD"}, {"lU"}, {"lD"}, {"dU"}, {"dD"},
      {"sU", "lD", "dU"}, {"lU", "sD"}, {"dD", "lU", "sU"}, {"sD", "sU", "sD"},
      {"sU", "sU", "sD", "lU", "lD", "dU", "dD", "sU", "lU", "dU"},
      {"tU"}, {"tD", "sU"}, {"sU", "tD", "tU"},
      // Sort keys longer than their texts, past the further key bytes of
      // a text key.
      {"jU"}, {"jD", "lU"}, {"jU", "jD", "sU", "jU"},
  };
  for (const auto& letters : keySets) {
    SCOPED_TRACE(letters[0] + " and " + std::to_string(letters.size() - 1) + " more");
    setKeys(letters);
    fillRandomTable(random, 3000);
    sortRecords();
    const std::vector<uint32_t> order = sortedRecords();
    ASSERT_EQ(order, expectedOrder());
    for (size_t i = 1; i < order.size(); ++i) {
      int32_t c = testing::compareRecords(keys, values(order[i - 1]), values(order[i]));
      ASSERT_LE(c, 0) << "at " << i;
      if (c == 0) {
        ASSERT_LT(order[i - 1], order[i]) << "at " << i;
      }
    }
  }
}

TEST(SortRecordsTest, LargeGroupsTiedOnTheKeyBytes) {
  // Thousands of records alike in their first 24 key bytes or more, which
  // only the bytes further on tell apart; many alike in every key.
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string prefix;  // every record's first text starts with it
    std::string rest;    // and its other texts with this
  };
  const std::vector<Case> cases = {
      {"past the first 24 bytes", {"sD", "lU"}, "a-prefix-of-thirty-bytes-long-", ""},
      {"from byte 24 on", {"sU", "lD"}, std::string(24, 'o'), ""},
      {"past the first 48", {"sU", "dD", "sU"}, std::string(46, 'p'), ""},
      {"texts of 49 bytes, then the others", {"sU", "lD", "sD", "dU"}, std::string(48, 'q'), ""},
      {"groups alike in their first 150 bytes", {"sU", "sD", "sU", "lU"}, std::string(48, 'q'),
       std::string(49, 'x')},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setKeys(c.keys);
    table.clear();
    for (int32_t i = 0; i < 5000; ++i) {
      std::vector<Value> values(c.keys.size());
      values[0].text = (c.prefix + std::to_string(random() % 300)).substr(0, 49);
      for (size_t k = 1; k < values.size(); ++k) {
        values[k].text = (c.rest + std::string(20 + random() % 3, 'r')).substr(0, 49);
        values[k].number = static_cast<double>(random() % 3) - 1;
      }
      table.push_back(bytes(values));
    }
    addRecords();
    sortRecords();
    EXPECT_EQ(sortedRecords(), expectedOrder());
  }
}

TEST(SortRecordsTest, LargeTablesSortedOnTwoThreads) {
  // Past the size from which the buckets are shared out between threads.
  std::mt19937 random(150);
  for (const auto& letters : std::vector<std::vector<std::string>>{{"sU", "lD"}, {"dD"}}) {
    SCOPED_TRACE(letters[0]);
    setKeys(letters);
    fillRandomTable(random, 150000);
    sortRecords();
    ASSERT_EQ(sortedRecords(), expectedOrder());
  }
}

TEST(SortRecordsTest, NansDoNotBreakTheSort) {
  std::mt19937 random(7);
  setKeys({"dU", "lD"});
  fillRandomTable(random, 5000);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (size_t i = 0; i < table.size(); i += 3) std::memcpy(table[i].data(), &nan, sizeof nan);
  addRecords();
  sortRecords();
  std::vector<uint32_t> order = sortedRecords();
  EXPECT_EQ(order, expectedOrder());
  // The records without a NaN keep compareRecords' order among themselves.
  int64_t previous = -1;
  for (uint32_t record : order) {
    if (record % 3 == 0) continue;
    if (previous >= 0) {
      ASSERT_LE(testing::compareRecords(keys, values(static_cast<uint32_t>(previous)), values(record)), 0);
    }
    previous = record;
  }
  std::sort(order.begin(), order.end());
  for (size_t i = 0; i < records.recordCount(); ++i) ASSERT_EQ(order[i], i);
}

TEST(SortRecordsTest, ANanMovesOnlyItsOwnRecord) {
  // Three equal leading keys fill the packed bytes, so the NaN lies beyond
  // them; the records 1 and 0 must still come out as 0 before 1.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& letters : std::vector<std::vector<std::string>>{
           {"dU", "dU", "dU", "dU"}, {"dU", "dU", "dU", "dD"}}) {
    SCOPED_TRACE(letters.back());
    setKeys(letters);
    table.clear();
    for (double value : {1.0, nan, 0.0}) table.push_back(bytes({{}, {}, {}, {"", value}}));
    addRecords();
    sortRecords();
    std::vector<uint32_t> numbers;
    for (uint32_t record : sortedRecords()) {
      if (record != 1) numbers.push_back(record);
    }
    const std::vector<uint32_t> expected =
        letters.back() == "dU" ? std::vector<uint32_t>{2, 0}
                            : std::vector<uint32_t>{0, 2};
    EXPECT_EQ(numbers, expected);
  }
}

TEST(SortRecordsTest, NoRecordOrOne) {
  setKeys({"sU"});
  table.clear();
  addRecords();
  sortRecords();
  EXPECT_EQ(records.recordCount(), 0u);
  table.push_back(bytes({{"only"}}));
  addRecords();
  sortRecords();
  EXPECT_EQ(sortedRecords(), std::vector<uint32_t>{0});
}

}  // namespace
}  // namespace qarvel
