#include "testing/record_order.h"

namespace qarvel::testing {

int32_t compareRecords(const KeyTable& keys, KeyValues a, KeyValues b) {
  const unsigned char* x = a.bytes;
  const unsigned char* y = b.bytes;
  for (const SortKey& key : keys) {
    int32_t result = forKeyType(
        key, [&](auto type) { return type.template compare<false>(x, y, key.descending); });
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace qarvel::testing
