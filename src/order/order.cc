#include "order/order.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>

#include "keys/keys.h"
#include "records/key_types.h"

namespace qarvel {
namespace {

template <bool nanGreatest>
int32_t compareKeys(const LineRecord& a, const LineRecord& b) {
  const unsigned char* x = a.values;
  const unsigned char* y = b.values;
  for (int32_t k = 0; k < keyCount; ++k) {
    const SortKey& key = KeyTable[k];
    int32_t result =
        forKeyType(key, [&](auto type) { return type.template compare<nanGreatest>(x, y); });
    if (result != 0) return key.orderTag[0] == 'u' ? result : -result;
  }
  return 0;
}

constexpr size_t kKeyBytes = KeyPacker::kKeyBytes;

}  // namespace

int32_t compareRecords(const LineRecord& a, const LineRecord& b) {
  return compareKeys<false>(a, b);
}

int32_t compareRecordsTotal(const LineRecord& a, const LineRecord& b) {
  return compareKeys<true>(a, b);
}

namespace {

// The order of entries alike in every key byte: their records' values,
// where the bytes do not hold every key, then input order. Such entries
// are either both complete or neither: the bytes of a complete entry end
// with its last key, so an entry alike in them holds the same keys.
bool tiedEntryLess(const SortEntry& a, const SortEntry& b) {
  if (!a.complete) {
    int32_t c = compareRecordsTotal(RecordTable[a.record], RecordTable[b.record]);
    if (c != 0) return c < 0;
  }
  return a.record < b.record;
}

// The full order of entries: key bytes first.
inline bool entryLess(const SortEntry& a, const SortEntry& b) {
  for (size_t w = 0; w < 3; ++w) {
    if (a.key[w] != b.key[w]) return a.key[w] < b.key[w];
  }
  return tiedEntryLess(a, b);
}

size_t digitAt(const SortEntry& e, size_t byte) {
  return static_cast<size_t>(e.key[byte / 8] >> (56 - 8 * (byte % 8))) & 0xFF;
}

// The first key byte, from `byte` on, in which entries[0..count-1] are not
// all alike; kKeyBytes when they are alike in every one.
size_t firstDifferingByte(const SortEntry* entries, size_t count, size_t byte) {
  if (byte >= kKeyBytes) return kKeyBytes;
  // Three named words, so that they stay in registers.
  const uint64_t* first = entries[0].key;
  uint64_t differ0 = 0, differ1 = 0, differ2 = 0;
  for (size_t i = 1; i < count; ++i) {
    differ0 |= entries[i].key[0] ^ first[0];
    differ1 |= entries[i].key[1] ^ first[1];
    differ2 |= entries[i].key[2] ^ first[2];
  }
  uint64_t differ[3] = {differ0, differ1, differ2};
  differ[byte / 8] &= ~uint64_t{0} >> (8 * (byte % 8));  // bytes before `byte`
  for (size_t w = byte / 8; w < 3; ++w) {
    if (differ[w] != 0) return 8 * w + static_cast<size_t>(std::countl_zero(differ[w])) / 8;
  }
  return kKeyBytes;
}

// Buckets this small are sorted by insertion.
constexpr size_t kSmall = 32;

void insertionSort(SortEntry* entries, size_t count) {
  // Entries that tie on their key bytes compare by their records' values:
  // those are fetched for all at once rather than one comparison at a time.
  for (size_t i = 0; i < count; ++i) {
    if (!entries[i].complete) RecordTable.prefetchStart(static_cast<int32_t>(entries[i].record));
  }
  for (size_t i = 0; i < count; ++i) {
    if (!entries[i].complete) RecordTable.prefetchValues(static_cast<int32_t>(entries[i].record));
  }
  for (size_t i = 1; i < count; ++i) {
    SortEntry item = entries[i];
    size_t j = i;
    for (; j > 0 && entryLess(item, entries[j - 1]); --j) entries[j] = entries[j - 1];
    entries[j] = item;
  }
}

// Entries alike in this many of their records' key bytes are refilled no
// further but go to a comparison sort: each refill deepens the radix
// sort's recursion, whose levels take 3 KB of stack each.
constexpr size_t kMostRefilledBytes = 4 * kKeyBytes;

// Orders entries[0..count-1], alike in every key byte: by their records'
// key bytes from `depth` + kKeyBytes on, where the entries do not hold
// every key, else by input order. `sortOn(entries, count, depth)` sorts
// entries alike in their records' first `depth` key bytes.
template <class SortOn>
void sortTied(SortEntry* entries, size_t count, size_t depth, SortOn sortOn) {
  // Such entries are either all complete or none of them.
  if (entries[0].complete) {
    std::sort(entries, entries + count,
              [](const SortEntry& a, const SortEntry& b) { return a.record < b.record; });
    return;
  }
  if (depth >= kMostRefilledBytes) {
    std::sort(entries, entries + count, entryLess);
    return;
  }
  depth += kKeyBytes;
  for (size_t i = 0; i < count; ++i) {
    if (i + 16 < count) RecordTable.prefetchStart(static_cast<int32_t>(entries[i + 16].record));
    if (i + 8 < count) RecordTable.prefetchValues(static_cast<int32_t>(entries[i + 8].record));
    advanceSortKey(entries[i], depth);
  }
  sortOn(entries, count, depth);
}

// Sorts the entries at `from` (count of them, alike in their records'
// first `depth` key bytes, and in their key bytes before `byte`) into
// entryLess order, by the most significant byte first: each level finds
// the first byte in which they differ, moves them into `to`, one bucket
// for each value of that byte, in order, and sorts each bucket on the next
// byte, moving it back. The order ends in `from` when `endInFrom`, else in
// `to`; the other serves as scratch. Small buckets go to a comparison
// sort; entries alike in every byte, to sortTied. Every step only counts
// and copies within the given entries, so it stays in bounds.
void radixSortThrough(SortEntry* from, SortEntry* to, size_t count, size_t byte, size_t depth,
                      bool endInFrom) {
  if (count > kSmall) byte = firstDifferingByte(from, count, byte);
  if (count <= kSmall || byte == kKeyBytes) {
    SortEntry* out = endInFrom ? from : to;
    if (!endInFrom) std::copy(from, from + count, to);
    if (count <= kSmall) {
      insertionSort(out, count);
    } else {
      sortTied(out, count, depth, [&](SortEntry* entries, size_t n, size_t deeper) {
        SortEntry* other = endInFrom ? to : from;
        radixSortThrough(entries, other, n, 0, deeper, true);
      });
    }
    return;
  }
  uint32_t size[256] = {}, next[256];
  for (size_t i = 0; i < count; ++i) ++size[digitAt(from[i], byte)];
  for (uint32_t d = 0, sum = 0; d < 256; sum += size[d], ++d) next[d] = sum;
  for (size_t i = 0; i < count; ++i) to[next[digitAt(from[i], byte)]++] = from[i];
  for (size_t d = 0, start = 0; d < 256; start += size[d], ++d) {
    if (size[d] > 0) {
      radixSortThrough(to + start, from + start, size[d], byte + 1, depth, !endInFrom);
    }
  }
}

// Sorts entries[0..count-1], alike in their records' first `depth` key
// bytes and in their key bytes before `byte`, into entryLess order in
// place, as radixSortThrough does, moving them through `scratch` (room for
// `room` entries) once they fit there. Until then, each level sorts in
// place: it counts the entries of each value of the first byte in which
// they differ, which gives each value its bucket, then takes each
// misplaced entry to the next free place of its own bucket, taking up the
// entry found there in turn, until every bucket holds its own; then it
// sorts each bucket on the next byte.
void radixSort(SortEntry* entries, size_t count, size_t byte, size_t depth, SortEntry* scratch,
               size_t room) {
  if (count <= room || count <= kSmall) {
    radixSortThrough(entries, scratch, count, byte, depth, true);
    return;
  }
  byte = firstDifferingByte(entries, count, byte);
  if (byte == kKeyBytes) {
    sortTied(entries, count, depth, [&](SortEntry* tied, size_t n, size_t deeper) {
      radixSort(tied, n, 0, deeper, scratch, room);
    });
    return;
  }
  uint32_t size[256] = {}, next[256], end[256];
  for (size_t i = 0; i < count; ++i) ++size[digitAt(entries[i], byte)];
  for (uint32_t d = 0, sum = 0; d < 256; ++d) {
    next[d] = sum;
    sum += size[d];
    end[d] = sum;
  }
  for (size_t d = 0; d < 256; ++d) {
    while (next[d] < end[d]) {
      SortEntry item = entries[next[d]];
      for (size_t digit = digitAt(item, byte); digit != d; digit = digitAt(item, byte)) {
        std::swap(item, entries[next[digit]++]);
      }
      entries[next[d]++] = item;
    }
  }
  for (size_t d = 0, start = 0; d < 256; start += size[d], ++d) {
    if (size[d] > 1) radixSort(entries + start, size[d], byte + 1, depth, scratch, room);
  }
}

// The scratch of the sort: an eighth of the most entries there can be.
// The sort moves a group of entries through it once the group fits, and
// sorts larger groups in place.
constexpr size_t kScratchEntries = kMaxRecords / 8;
LargeTable<SortEntry, kScratchEntries> SortScratch;

}  // namespace

void sortRecords() {
  const size_t count = static_cast<size_t>(recordCount);
  // A small input needs only a small part of the scratch: an eighth of
  // its entries, as a large one does.
  const size_t room = std::min(kScratchEntries, std::max(count / 8, kSmall));
  SortScratch.reach(room);
  radixSort(SortEntries.data(), count, 0, 0, SortScratch.data(), room);
}

}  // namespace qarvel
