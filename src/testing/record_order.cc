/*
 * Forwards to the shared key comparison, whose false argument selects this order.
 */
#include "testing/record_order.h"

namespace qarvel::testing {

int32_t compareRecords(const KeyTable& keys, KeyValues a, KeyValues b) {
  return compareKeyValues<false>(keys, a, b);
}

}  // namespace qarvel::testing
