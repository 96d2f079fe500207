#include "records/sort_entry.h"

#include "keys/keys.h"
#include "records/key_types.h"

namespace qarvel {

LargeTable<SortEntry, kMaxRecords> SortEntries;

static_assert(sizeof(SortEntry) == 32);
static_assert(sizeof(SortEntry::key) == KeyPacker::kKeyBytes);
static_assert(kMaxRecords <= (1 << 18), "SortEntry::record holds the number");
static_assert(kLineBufferSize <= (1 << 10), "SortEntry::lineLength holds it");

bool prepareSortEntry(int32_t index, int32_t lineOffset, int32_t lineLength,
                      const unsigned char* values) {
  SortEntries.Reach(static_cast<size_t>(index) + 1);
  KeyPacker packer;
  bool fits = true;
  for (int32_t k = 0; k < keyCount && fits; ++k) {
    const SortKey& key = KeyTable[k];
    const bool descending = key.orderTag[0] != 'u';
    fits = forKeyType(key, [&](auto type) { return type.Pack(values, descending, packer); });
  }
  SortEntry& entry = SortEntries[index];
  for (size_t w = 0; w < 3; ++w) entry.key[w] = packer.Word(w);
  entry.lineOffset = lineOffset;
  entry.record = static_cast<uint32_t>(index);
  entry.lineLength = static_cast<uint32_t>(lineLength);
  entry.complete = fits;
  return fits;
}

}  // namespace qarvel
