// The order of the records: compareRecords and the sort step.
#ifndef QARVEL_ORDER_ORDER_H_
#define QARVEL_ORDER_ORDER_H_

#include <cstdint>

#include "records/records.h"

namespace qarvel {

// Compares two records key by key in KeyTable order: text as unsigned
// bytes, integers as signed 32-bit, reals with -0 == +0 (a NaN on either
// side makes `a` the greater). The first unequal key decides, turned round
// when it is descending. Returns -1 (a first), +1 (a after) or 0.
int32_t compareRecords(const LineRecord& a, const LineRecord& b);

// The order the sort gives: compareRecords wherever no NaN decides, with a
// NaN greater than every number and equal to another NaN. Unlike
// compareRecords it is a consistent order, so a NaN moves only the records
// that hold it.
int32_t compareRecordsTotal(const LineRecord& a, const LineRecord& b);

// What the sort moves for each record: the leading bytes of its keys,
// packed so that comparing the bytes as unsigned numbers gives
// compareRecordsTotal's order as far as they reach, and where its line
// lies, so that the copy pass need not visit the record table.
struct SortEntry {
  uint64_t key[3];          // key bytes, the first in the most significant place
  int32_t lineOffset;       // as the record's
  uint32_t record : 18;     // index into RecordTable
  uint32_t lineLength : 10; // as the record's
  uint32_t complete : 1;    // every key lies whole in the key bytes
};

// Entry i belongs to RecordTable[i] until sortRecords; afterwards entries
// 0..recordCount-1 stand in output order.
extern SortEntry SortEntries[kMaxRecords];

// Makes SortEntries[index] from RecordTable[index], which holds its key
// values. Loading calls it for every record it makes.
void prepareSortEntry(int32_t index);

// Puts SortEntries[0..recordCount-1] in compareRecordsTotal's order,
// records that compare equal in input order. It always finishes and never
// looks outside those entries.
void sortRecords();

}  // namespace qarvel

#endif  // QARVEL_ORDER_ORDER_H_
