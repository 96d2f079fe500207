// The sort's entry for each record: loading makes it, the sort orders the
// entries, and the output follows them.
#ifndef QARVEL_RECORDS_SORT_ENTRY_H_
#define QARVEL_RECORDS_SORT_ENTRY_H_

#include <cstddef>
#include <cstdint>

#include "keys/keys.h"
#include "records/key_types.h"

namespace qarvel {

// Where a record's line lies, and the leading bytes of its keys, packed so
// that comparing the bytes as unsigned numbers gives compareRecordsTotal's
// order as far as they reach. Records alike in every key come in the order
// of their lines, which is input order.
struct SortEntry {
  uint64_t key[kKeyWords];  // key bytes, the first in the most significant place
  // Where the record's bytes are: their offset in the input when sorting
  // in memory, in their chunk's record texts when sorting in runs. Sources
  // come in input order.
  uint64_t source;
  uint32_t kept;            // where the record's values are kept, unless complete
  bool complete;            // every key lies whole in the key bytes
  bool spansLines;          // the record holds a line end, in a quoted field
};

// Fills `entry`'s key bytes from the record's key values `values` (keys'
// layout) and returns whether they hold every key whole; sets `complete`
// to that. Leaves source and kept as they are.
bool packSortKey(SortEntry& entry, KeyValues values, const KeyTable& keys);

// Refills `entry`'s key bytes with its record's key bytes from the
// `from`th on, taken from its values `values`, and sets its `complete` to
// whether they end within them. The sort calls it on entries that are
// alike in every key byte they hold and do not hold every key, to order
// them by the bytes that follow.
void advanceSortKey(SortEntry& entry, size_t from, KeyValues values, const KeyTable& keys);

}  // namespace qarvel

#endif  // QARVEL_RECORDS_SORT_ENTRY_H_
