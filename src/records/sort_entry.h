// The sort's entry for each record: loading makes it, the sort orders the
// entries, and the output follows them.
#ifndef QARVEL_RECORDS_SORT_ENTRY_H_
#define QARVEL_RECORDS_SORT_ENTRY_H_

#include <cstdint>

#include "platform/large_table.h"
#include "records/records.h"

namespace qarvel {

// The leading bytes of a record's keys, packed so that comparing the bytes
// as unsigned numbers gives compareRecordsTotal's order as far as they
// reach, and where its line lies, so that the copy pass need not visit the
// record table.
struct SortEntry {
  uint64_t key[3];          // key bytes, the first in the most significant place
  int32_t lineOffset;       // as the record's
  uint32_t record : 18;     // index into RecordTable
  uint32_t lineLength : 10; // as the record's
  uint32_t complete : 1;    // every key lies whole in the key bytes
};

// Entry i belongs to RecordTable[i] until sortRecords; afterwards entries
// 0..recordCount-1 stand in output order.
extern LargeTable<SortEntry, kMaxRecords> SortEntries;

// Makes SortEntries[index] from RecordTable[index], which holds its key
// values. Loading calls it for every record it makes.
void prepareSortEntry(int32_t index);

}  // namespace qarvel

#endif  // QARVEL_RECORDS_SORT_ENTRY_H_
