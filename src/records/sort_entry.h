// The sort's entry for each record: loading makes it, the sort orders the
// entries, and the output follows them.
#ifndef QARVEL_RECORDS_SORT_ENTRY_H_
#define QARVEL_RECORDS_SORT_ENTRY_H_

#include <cstddef>
#include <cstdint>

#include "platform/large_table.h"
#include "records/records.h"

namespace qarvel {

// Where a record's line lies, and the leading bytes of its keys, packed so
// that comparing the bytes as unsigned numbers gives compareRecordsTotal's
// order as far as they reach.
struct SortEntry {
  uint64_t key[3];          // key bytes, the first in the most significant place
  int32_t lineOffset;       // byte offset of the line's first byte in the input
  uint32_t record : 18;     // the record's number, in input order
  uint32_t lineLength : 10; // bytes of line text, 1..999
  uint32_t complete : 1;    // every key lies whole in the key bytes
};

// Entry i belongs to record i until sortRecords; afterwards entries
// 0..recordCount-1 stand in output order.
extern LargeTable<SortEntry, kMaxRecords> SortEntries;

// Makes SortEntries[index] for the line at `lineOffset`, `lineLength`
// bytes long, whose key values are at `values`. Returns whether the entry
// holds every key whole (its `complete`).
bool prepareSortEntry(int32_t index, int32_t lineOffset, int32_t lineLength,
                      const unsigned char* values);

// Refills `entry`'s key bytes with its record's key bytes from the
// `from`th on, and sets its `complete` to whether they end within them.
// The sort calls it on entries that are alike in every key byte they hold
// and do not hold every key (so their records' values are kept in the
// RecordTable), to order them by the bytes that follow.
void advanceSortKey(SortEntry& entry, size_t from);

}  // namespace qarvel

#endif  // QARVEL_RECORDS_SORT_ENTRY_H_
