// Fuzzes reading, loading and sorting on arbitrary files with arbitrary
// key sets, and checks what must hold whatever the bytes:
//  - the records are exactly the lines with text, however long, that a
//    byte-by-byte model of the reading rules finds, at the same offsets;
//  - every line's text reads back from the copy at its source;
//  - the values kept for a record whose sort entry lacks some key are those
//    the record's line gives, and every text value ends within 50 bytes;
//  - the sort yields a permutation in which the records without a NaN stand
//    in compareRecords' order, and records equal on every key in input
//    order; the seeds hold records alike in their entries' key bytes,
//    which only the kept values order;
//  - read as spreadsheet records (quoted fields holding line ends), tab-
//    and comma-separated, the records are whole lines of the data, one
//    after another with nothing left out, through a buffer and in place
//    alike; and each record's fields, as reading found them, are those
//    that splitting its text finds.
// The loading checks read line by line, as the model does: quoting off.
//
// Input: one byte of key count, one byte per key (type, order, field),
// then the file's bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keys/keys.h"
#include "order/order.h"
#include "records/key_types.h"
#include "reading/quoting.h"
#include "reading/text_input.h"
#include "records/records.h"
#include "records/sort_entry.h"
#include "testing/reading_model.h"
#include "testing/record_order.h"

using namespace qarvel;

namespace {

// The tests' runs show no progress.
Progress quiet;

void check(bool ok) {
  if (!ok) std::abort();
}

std::string stripped(std::string text) {
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
    text.pop_back();
  }
  return text;
}

// Reads every record of `file` as `dialect` gives them.
std::vector<std::string> records(RawInputFile& file, const Dialect& dialect,
                                 const std::string& bytes) {
  auto in = std::make_unique<TextInput>(file, dialect);
  std::vector<std::string> read;
  LineBuffer record;
  for (;;) {
    const int64_t offset = in->tell();
    if (in->readRecord(record) != LineRead::LINE) break;
    std::string text(record.data(), record.size());
    // Where the fields end as reading found them, against a split of the
    // text it reads back to.
    const LargeTable<FieldEnd>& ends = record.fieldEnds();
    if (ends.size() > 0) {
      const size_t textSize = record.cutToText();
      if (ends.size() > 0) {
        const std::string_view cut(record.data(), textSize);
        size_t n = 0;
        splitFields(cut, dialect, INT32_MAX, [&](int32_t number, const Field& field) {
          Field noted;
          check(fieldAt(cut, ends.data(), ends.size(), number, &noted));
          check(noted.raw == field.raw && noted.quoted == field.quoted &&
                noted.lead == field.lead);
          ++n;
          return true;
        });
        check(n == ends.size());
      }
    }
    // A record starts at a line's start, ends with its line end (or the
    // data), and is the data from its offset, CRs dropped.
    check(offset == 0 || bytes[static_cast<size_t>(offset) - 1] == '\n');
    read.push_back(text);
  }
  return read;
}

void checkRecords(const std::string& bytes, HeldInput& copy) {
  // The data as reading gives it: up to the first 0x1A, CRs dropped.
  std::string data = bytes.substr(0, bytes.find('\x1a'));
  data.erase(std::remove(data.begin(), data.end(), '\r'), data.end());
  for (const Dialect dialect : {Dialect{'\t', true}, Dialect{',', true}}) {
    testing::MemoryFile buffered(bytes);
    const std::vector<std::string> read = records(buffered, dialect, bytes);
    check(records(copy, dialect, bytes) == read);
    std::string joined;
    for (size_t i = 0; i < read.size(); ++i) {
      check(!read[i].empty());
      check(i + 1 == read.size() || read[i].back() == '\n');
      joined += read[i];
    }
    check(joined == data);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t keyCount = 1 + data[0] % KeyTable::kMaxKeys;
  if (size < 1 + keyCount) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1 + keyCount), size - 1 - keyCount);

  testing::MemoryFile file(bytes);
  HeldInput copy(file);
  check(copy.take());
  checkRecords(bytes, copy);
  // Large for the stack.
  auto reader = std::make_unique<TextInput>(copy, Dialect{'\t', false});
  TextInput& in = *reader;
  LineBuffer title;
  if (readTitleLine(in, &title) != 0) return 0;
  KeyTable keys;
  for (size_t k = 0; k < keyCount; ++k) {
    uint8_t code = data[1 + k];
    const KeyType types[] = {KeyType::TEXT, KeyType::INTEGER, KeyType::REAL, KeyType::DATE,
                             KeyType::JAPANESE};
    keys.add({1 + (code >> 4) % 4, types[code % 5], (code & 8) == 0});
  }
  RecordTable records;
  if (loadRecords(in, keys, TextEncoding::SHIFT_JIS, &records, quiet) != 0) return 0;
  const size_t recordCount = records.recordCount();

  // Loading made a record of each line with text after the title.
  size_t at = 0;
  testing::modelReadLines(bytes, &at, 1);
  std::vector<testing::ModelLine> expected;
  for (const testing::ModelLine& line : testing::modelReadLines(bytes, &at)) {
    if (!stripped(line.text).empty()) expected.push_back(line);
  }
  check(recordCount == expected.size());

  // Each record's values, as its line gives them.
  std::vector<std::vector<unsigned char>> values(recordCount);
  std::map<uint64_t, size_t> recordAt;  // record number by line offset
  for (size_t i = 0; i < recordCount; ++i) {
    const SortEntry& e = records.entries()[i];
    std::string text = stripped(expected[i].text);
    check(e.source == static_cast<uint64_t>(expected[i].offset));
    recordAt[e.source] = i;
    check(testing::textAt(copy, e.source) == text);
    unsigned char taken[kMaxKeyValuesBytes];
    size_t size = takeKeyValues(keys, TextEncoding::SHIFT_JIS, text.c_str(), taken);
    values[i].assign(taken, taken + size);
    if (!e.complete) check(std::memcmp(records.kept()[e.kept].bytes, taken, size) == 0);
    const unsigned char* value = taken;
    for (const SortKey& key : keys) {
      switch (key.type) {
        case KeyType::TEXT: {
          size_t length = std::strlen(reinterpret_cast<const char*>(value));
          check(length < TextKey::kSize);
          value += length + 1;
          break;
        }
        case KeyType::JAPANESE: {
          size_t length = std::strlen(reinterpret_cast<const char*>(value));
          check(length < JapaneseKey::kSize);
          value += length + 1;
          break;
        }
        case KeyType::INTEGER: value += 4; break;
        case KeyType::REAL:
        case KeyType::DATE: value += 8; break;
      }
    }
    check(value == taken + size);
  }

  auto hasNan = [&](size_t record) {
    const unsigned char* value = values[record].data();
    for (const SortKey& key : keys) {
      switch (key.type) {
        case KeyType::TEXT:
        case KeyType::JAPANESE:
          value += std::strlen(reinterpret_cast<const char*>(value)) + 1;
          break;
        case KeyType::INTEGER: value += 4; break;
        case KeyType::REAL:
          if (std::isnan(RealKey::load(value))) return true;  // moves past it
          break;
        case KeyType::DATE: value += 8; break;
      }
    }
    return false;
  };
  sortRecords(keys, records, quiet);
  std::vector<bool> seen(recordCount);
  int64_t previous = -1;  // the last record without a NaN
  for (size_t i = 0; i < recordCount; ++i) {
    const SortEntry& e = records.entries()[i];
    auto found = recordAt.find(e.source);
    check(found != recordAt.end());
    const size_t record = found->second;
    check(!seen[record]);
    seen[record] = true;
    if (hasNan(record)) continue;
    if (previous >= 0) {
      const int32_t c =
          testing::compareRecords(keys, {values[previous].data()}, {values[record].data()});
      check(c < 0 || (c == 0 && previous < static_cast<int64_t>(record)));
    }
    previous = static_cast<int64_t>(record);
  }
  return 0;
}
