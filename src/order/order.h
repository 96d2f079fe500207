// The order of the records: compareRecordsTotal and the sort step.
#ifndef QARVEL_ORDER_ORDER_H_
#define QARVEL_ORDER_ORDER_H_

#include <cstdint>

#include "keys/keys.h"
#include "records/key_types.h"
#include "progress/progress.h"
#include "records/records.h"

namespace qarvel {

// Compares two records' key values key by key in `keys` order: text as
// unsigned bytes, integers as signed 32-bit, reals with -0 == +0 and a NaN
// greater than every number and equal to another NaN, dates with the
// unreadable last in either direction. The first unequal key decides,
// turned round when it is descending. Returns -1 (a first), +1 (a after)
// or 0. A consistent order: a NaN moves only the records that hold it.
int32_t compareRecordsTotal(const KeyTable& keys, KeyValues a, KeyValues b);

// Puts the entries of `records` in compareRecordsTotal's order, records
// that compare equal in input order, in place. It always finishes, never
// looks outside those entries, and needs no memory it cannot do without.
// Says to `progress` that it is sorting.
void sortRecords(const KeyTable& keys, RecordTable& records, Progress& progress);

}  // namespace qarvel

#endif  // QARVEL_ORDER_ORDER_H_
