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

// After sortRecords, RecordOrder[i] is the index into RecordTable of the
// record that goes i-th.
extern int32_t RecordOrder[kMaxRecords];

// Fills RecordOrder[0..recordCount-1] with the order compareRecords gives.
// It keeps equal records in input order, always finishes and never looks
// outside entries 0..recordCount-1, whatever compareRecords returns (a NaN
// makes it inconsistent).
void sortRecords();

}  // namespace qarvel

#endif  // QARVEL_ORDER_ORDER_H_
