/*
 * Turns each keyed line into a sort entry, and copies its values to a side table, under an index
 * the entry holds, where the entry's key bytes cannot hold them all.
 */
#include "records/records.h"

#include <algorithm>
#include <cstring>

namespace qarvel {

bool KeptValues::keep(const unsigned char* values, size_t size, uint32_t* index) {
  if (starts_.size() >= UINT32_MAX) return false;
  const size_t start = bytes_.size();
  unsigned char* room = bytes_.append(size);
  if (room == nullptr) return false;
  uint64_t* slot = starts_.append();
  if (slot == nullptr) {
    // Takes the bytes back, so that no bytes stay without a start.
    bytes_.truncate(start);
    return false;
  }
  *slot = start;
  std::memcpy(room, values, size);
  *index = static_cast<uint32_t>(starts_.size() - 1);
  return true;
}

bool RecordTable::add(uint64_t source, const unsigned char* values, size_t size,
                      const KeyTable& keys, bool spansLines) {
  if (entries_.size() >= UINT32_MAX) return false;  // the sort counts in 32 bits
  SortEntry* entry = entries_.append();
  if (entry == nullptr) return false;
  entry->source = source;
  entry->kept = 0;
  entry->spansLines = spansLines;
  // A 30-byte text, its NUL and an integer make 35 bytes, more than the entry's 24, so they are
  // kept; "kiwi" and an integer take 9.
  if (!packSortKey(*entry, {values}, keys)) {
    return kept_.keep(values, size, &entry->kept);
  }
  return true;
}

size_t mostRecords(std::string_view bytes) {
  // "ab\ncd" has one LF but two records.
  return countLineEnds(bytes) + 1;
}

Status loadRecords(TextInput& in, const KeyTable& keys, TextEncoding encoding,
                   RecordTable* records, Progress& progress, KeyReadings* readings) {
  return readKeyedLines(
      in, keys, encoding, progress,
      [&](const KeyedLine& line) {
        // May run on readKeyedLines's second thread: leave `records` alone until it returns.
        return records->add(line.offset, line.values, line.valueSize, keys, line.spansLines)
                   ? SUCCESS
                   : ERR_LOAD_MEMORY;
      },
      readings);
}

}  // namespace qarvel
