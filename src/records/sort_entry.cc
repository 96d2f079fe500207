#include "records/sort_entry.h"

#include <algorithm>
#include <cstring>

#include "keys/keys.h"
#include "records/key_types.h"

namespace qarvel {

LargeTable<SortEntry, kMaxRecords> SortEntries;

static_assert(sizeof(SortEntry) == 32);
static_assert(sizeof(SortEntry::key) == KeyPacker::kKeyBytes);
static_assert(kMaxRecords <= (1 << 18), "SortEntry::record holds the number");
static_assert(kLineBufferSize <= (1 << 10), "SortEntry::lineLength holds it");

namespace {

// Packs the values of KeyTable[first..keyCount-1], which start at
// `values`, as far as `packer` holds them; returns whether they all fitted.
template <class Packer>
bool packKeys(const unsigned char* values, int32_t first, Packer& packer) {
  for (int32_t k = first; k < keyCount; ++k) {
    const SortKey& key = KeyTable[k];
    const bool descending = key.orderTag[0] != 'u';
    if (!forKeyType(key, [&](auto type) { return type.pack(values, descending, packer); })) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool prepareSortEntry(int32_t index, int32_t lineOffset, int32_t lineLength,
                      const unsigned char* values) {
  SortEntries.reach(static_cast<size_t>(index) + 1);
  KeyPacker packer;
  const bool fits = packKeys(values, 0, packer);
  SortEntry& entry = SortEntries[index];
  for (size_t w = 0; w < 3; ++w) entry.key[w] = packer.word(w);
  entry.lineOffset = lineOffset;
  entry.record = static_cast<uint32_t>(index);
  entry.lineLength = static_cast<uint32_t>(lineLength);
  entry.complete = fits;
  return fits;
}

void advanceSortKey(SortEntry& entry, size_t from) {
  // A key's packed bytes are as many as its value's: the key that holds
  // byte `from` is found by the values' sizes.
  const unsigned char* values = RecordTable[static_cast<int32_t>(entry.record)].values;
  size_t start = 0;
  int32_t k = 0;
  for (; k < keyCount; ++k) {
    const size_t size = forKeyType(KeyTable[k], [&](auto type) { return type.size(values); });
    if (start + size > from) break;
    start += size;
    values += size;
  }
  FurtherKeyPacker packer;
  const bool fits = packKeys(values, k, packer);
  const size_t skip = from - start;
  unsigned char bytes[KeyPacker::kKeyBytes] = {};
  if (skip < packer.size()) {
    std::memcpy(bytes, packer.bytes() + skip, std::min(packer.size() - skip, sizeof bytes));
  }
  for (size_t w = 0; w < 3; ++w) entry.key[w] = bigEndianWord(bytes + 8 * w);
  entry.complete = fits && packer.size() <= skip + sizeof bytes;
}

}  // namespace qarvel
