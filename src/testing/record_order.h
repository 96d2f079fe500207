// The order of records as the original comparison gave it, for the tests
// to hold the sort's order against.
#ifndef QARVEL_TESTING_RECORD_ORDER_H_
#define QARVEL_TESTING_RECORD_ORDER_H_

#include <cstdint>

#include "keys/keys.h"
#include "records/key_types.h"

namespace qarvel::testing {

// Compares two records' key values as compareRecordsTotal does, but with a
// NaN on either side making `a` the greater: not a consistent order, which
// is why the sort does not use it. Where no NaN decides, the two agree.
int32_t compareRecords(const KeyTable& keys, KeyValues a, KeyValues b);

}  // namespace qarvel::testing

#endif  // QARVEL_TESTING_RECORD_ORDER_H_
