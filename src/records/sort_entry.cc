#include "records/sort_entry.h"

#include <algorithm>
#include <cstring>

namespace qarvel {

static_assert(sizeof(SortEntry) == 40);
static_assert(sizeof(SortEntry::key) == KeyPacker::kKeyBytes);

namespace {

// Packs the values of keys[first..], which start at `values`, as far as
// `packer` holds them; returns whether they all fitted.
template <class Packer>
bool packKeys(const unsigned char* values, int32_t first, const KeyTable& keys,
              Packer& packer) {
  for (int32_t k = first; k < keys.keyCount(); ++k) {
    const SortKey& key = keys[k];
    if (!forKeyType(key, [&](auto type) { return type.pack(values, key.descending, packer); })) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool packSortKey(SortEntry& entry, KeyValues values, const KeyTable& keys) {
  KeyPacker packer;
  const bool fits = packKeys(values.bytes, 0, keys, packer);
  for (size_t w = 0; w < kKeyWords; ++w) entry.key[w] = packer.word(w);
  entry.complete = fits;
  return fits;
}

void advanceSortKey(SortEntry& entry, size_t from, KeyValues record, const KeyTable& keys) {
  // A key's packed bytes are as many as its value's: the key that holds
  // byte `from` is found by the values' sizes.
  const unsigned char* values = record.bytes;
  size_t start = 0;
  int32_t k = 0;
  for (; k < keys.keyCount(); ++k) {
    const size_t size = forKeyType(keys[k], [&](auto type) { return type.size(values); });
    if (start + size > from) break;
    start += size;
    values += size;
  }
  FurtherKeyPacker packer;
  const bool fits = packKeys(values, k, keys, packer);
  const size_t skip = from - start;
  unsigned char bytes[KeyPacker::kKeyBytes] = {};
  if (skip < packer.size()) {
    std::memcpy(bytes, packer.bytes() + skip, std::min(packer.size() - skip, sizeof bytes));
  }
  for (size_t w = 0; w < kKeyWords; ++w) entry.key[w] = bigEndianWord(bytes + 8 * w);
  entry.complete = fits && packer.size() <= skip + sizeof bytes;
}

}  // namespace qarvel
