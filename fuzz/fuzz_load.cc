// Fuzzes reading, loading and sorting on arbitrary files with arbitrary
// key sets, and checks what must hold whatever the bytes:
//  - the records are exactly the non-empty lines (or 999-byte pieces) that
//    a byte-by-byte model of the reading rules finds, at the same offsets;
//  - every lineLength is 1..999 and reads back at its lineOffset as the
//    loaded text;
//  - the values kept for a record whose sort entry lacks some key are those
//    the record's line gives, and every text value ends within 50 bytes;
//  - the sort yields a permutation in which the records without a NaN stand
//    in compareRecords' order, and records equal on every key in input
//    order; the seeds hold records alike in their entries' key bytes,
//    which only the kept values order.
//
// Input: one byte of key count, one byte per key (type, order, field),
// then the file's bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keys/keys.h"
#include "order/order.h"
#include "records/key_types.h"
#include "platform/text_input.h"
#include "records/records.h"
#include "records/sort_entry.h"
#include "testing/reading_model.h"

using namespace qarvel;

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t keys = 1 + data[0] % kMaxKeys;
  if (size < 1 + keys) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1 + keys),
                    size - 1 - keys);

  testing::MemoryFile file(bytes);
  auto reader = std::make_unique<TextInput>(file);  // large for the stack
  TextInput& in = *reader;
  if (readTitleLine(in) != 0) return 0;
  keyCount = static_cast<int32_t>(keys);
  for (size_t k = 0; k < keys; ++k) {
    uint8_t code = data[1 + k];
    KeyTable[k].fieldNumber = 1 + (code >> 4) % 4;
    KeyTable[k].typeTag[0] = "sld"[code % 3];
    KeyTable[k].typeTag[1] = '\0';
    KeyTable[k].orderTag[0] = (code & 8) ? 'u' : 'd';
    KeyTable[k].orderTag[1] = '\0';
  }
  if (loadRecords(in) != 0) return 0;

  // Loading made a record of each non-empty line after the title.
  size_t at = 0;
  testing::modelReadLines(bytes, &at, kTitleLineSize, 1);
  std::vector<testing::ModelLine> expected;
  for (const testing::ModelLine& line : testing::modelReadLines(bytes, &at, kLineBufferSize)) {
    if (!stripped(line.text).empty()) expected.push_back(line);
  }
  check(recordCount == static_cast<int32_t>(expected.size()));

  // Each record's values, as its line gives them.
  std::vector<std::vector<unsigned char>> values(recordCount);
  FileCopy again(file);
  again.take();
  for (int32_t i = 0; i < recordCount; ++i) {
    const SortEntry& e = SortEntries[i];
    std::string text = stripped(expected[i].text);
    check(e.record == static_cast<uint32_t>(i));
    check(e.lineOffset == expected[i].offset);
    check(e.lineLength >= 1 && e.lineLength <= 999);
    check(e.lineLength == text.size());
    char scratch[kLineBufferSize];
    std::string_view back;
    check(again.readTextAt(e.lineOffset, static_cast<int>(e.lineLength), scratch, &back));
    check(back == text);
    unsigned char taken[kMaxRecordBytes];
    size_t size = takeKeyValues(text.c_str(), taken);
    values[i].assign(taken, taken + size);
    if (!e.complete) check(std::memcmp(RecordTable[i].values, taken, size) == 0);
    const unsigned char* value = taken;
    for (int32_t k = 0; k < keyCount; ++k) {
      switch (KeyTable[k].typeTag[0]) {
        case 's': {
          size_t length = std::strlen(reinterpret_cast<const char*>(value));
          check(length < kTextKeySize);
          value += length + 1;
          break;
        }
        case 'l': value += 4; break;
        case 'd': value += 8; break;
      }
    }
    check(value == taken + size);
  }

  auto hasNan = [&](uint32_t record) {
    const unsigned char* value = values[record].data();
    for (int32_t k = 0; k < keyCount; ++k) {
      switch (KeyTable[k].typeTag[0]) {
        case 's': value += std::strlen(reinterpret_cast<const char*>(value)) + 1; break;
        case 'l': value += 4; break;
        case 'd': if (std::isnan(RealKey::load(value))) return true; break;
      }
    }
    return false;
  };
  sortRecords();
  std::vector<bool> seen(recordCount);
  int64_t previous = -1;  // the last record without a NaN
  for (int32_t i = 0; i < recordCount; ++i) {
    const SortEntry& e = SortEntries[i];
    check(e.record < static_cast<uint32_t>(recordCount));
    check(!seen[e.record]);
    seen[e.record] = true;
    check(e.lineOffset == expected[e.record].offset &&
          e.lineLength == stripped(expected[e.record].text).size());
    if (hasNan(e.record)) continue;
    if (previous >= 0) {
      int32_t c = compareRecords({values[previous].data()}, {values[e.record].data()});
      check(c < 0 || (c == 0 && previous < static_cast<int64_t>(e.record)));
    }
    previous = e.record;
  }
  return 0;
}
