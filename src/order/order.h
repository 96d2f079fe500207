// The order of the records: compareRecords and the sort step.
#ifndef QARVEL_ORDER_ORDER_H_
#define QARVEL_ORDER_ORDER_H_

#include <cstddef>
#include <cstdint>

#include "records/records.h"
#include "records/sort_entry.h"

namespace qarvel {

// Compares two records' key values key by key in KeyTable order: text as
// unsigned bytes, integers as signed 32-bit, reals with -0 == +0 (a NaN on
// either side makes `a` the greater). The first unequal key decides,
// turned round when it is descending. Returns -1 (a first), +1 (a after)
// or 0.
int32_t compareRecords(const LineRecord& a, const LineRecord& b);

// The order the sort gives: compareRecords wherever no NaN decides, with a
// NaN greater than every number and equal to another NaN. Unlike
// compareRecords it is a consistent order, so a NaN moves only the records
// that hold it.
int32_t compareRecordsTotal(const LineRecord& a, const LineRecord& b);

// Puts SortEntries[0..recordCount-1] in compareRecordsTotal's order,
// records that compare equal in input order, in place. It always finishes
// and never looks outside those entries.
void sortRecords();

}  // namespace qarvel

#endif  // QARVEL_ORDER_ORDER_H_
