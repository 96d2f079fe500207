#include "order/order.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <exception>
#include <utility>

#include "keys/keys.h"
#include "platform/platform.h"
#include "records/key_types.h"

namespace qarvel {

int32_t compareRecordsTotal(const KeyTable& keys, KeyValues a, KeyValues b) {
  return compareKeyValues<true>(keys, a, b);
}

namespace {

constexpr size_t kKeyBytes = KeyPacker::kKeyBytes;

size_t digitAt(const SortEntry& e, size_t byte) {
  return static_cast<size_t>(e.key[byte / 8] >> (56 - 8 * (byte % 8))) & 0xFF;
}

// The first key byte, from `byte` on, in which entries[0..count-1] are not
// all alike; kKeyBytes when they are alike in every one.
size_t firstDifferingByte(const SortEntry* entries, size_t count, size_t byte) {
  static_assert(kKeyWords == 3, "three named words below");
  if (byte >= kKeyBytes) return kKeyBytes;
  // Three named words, so that they stay in registers.
  const uint64_t* first = entries[0].key;
  uint64_t differ0 = 0, differ1 = 0, differ2 = 0;
  for (size_t i = 1; i < count; ++i) {
    differ0 |= entries[i].key[0] ^ first[0];
    differ1 |= entries[i].key[1] ^ first[1];
    differ2 |= entries[i].key[2] ^ first[2];
  }
  uint64_t differ[kKeyWords] = {differ0, differ1, differ2};
  differ[byte / 8] &= ~uint64_t{0} >> (8 * (byte % 8));  // bytes before `byte`
  for (size_t w = byte / 8; w < kKeyWords; ++w) {
    if (differ[w] != 0) return 8 * w + static_cast<size_t>(std::countl_zero(differ[w])) / 8;
  }
  return kKeyBytes;
}

// Buckets this small are sorted by insertion.
constexpr size_t kSmall = 32;

// Entries alike in this many of their records' key bytes are refilled no
// further but go to a comparison sort: each refill deepens the radix
// sort's recursion, whose levels take 3 KB of stack each.
constexpr size_t kMostRefilledBytes = 4 * kKeyBytes;

// Sorts one table of entries (fewer than 2^32, so that a bucket's size
// fits 32 bits and a level of the recursion takes 3 KB of stack) into the
// order of compareRecordsTotal, ties in input order, by the most
// significant key byte first.
class EntrySorter {
 public:
  EntrySorter(const KeyTable& keys, const KeptValues& kept, SortEntry* scratch, size_t room)
      : keys_(keys), kept_(kept), scratch_(scratch), room_(room) {}

  // Sorts entries[0..count-1] in place.
  void sort(SortEntry* entries, size_t count) { radixSort(entries, count, 0, 0); }

  // Puts entries[0..count-1] in buckets by the first key byte in which
  // they differ, in place, and sets `*byte` to it and `size` to the
  // buckets' sizes; sorting each bucket by sortBucket then sorts them all.
  // False, with nothing moved, when they are alike in every key byte.
  bool partition(SortEntry* entries, size_t count, size_t* byte, size_t size[256]) const {
    *byte = firstDifferingByte(entries, count, 0);
    if (*byte == kKeyBytes) return false;
    uint32_t counts[256];
    spread(entries, count, *byte, counts);
    for (size_t d = 0; d < 256; ++d) size[d] = counts[d];
    return true;
  }

  // Sorts a bucket that partition made, on the bytes after `byte`.
  void sortBucket(SortEntry* entries, size_t count, size_t byte) const {
    if (count > 1) radixSort(entries, count, byte + 1, 0);
  }

 private:
  // The order of entries alike in every key byte: their records' values,
  // where the bytes do not hold every key, then input order. Such entries
  // are either both complete or neither: the bytes of a complete entry end
  // with its last key, so an entry alike in them holds the same keys.
  bool tiedEntryLess(const SortEntry& a, const SortEntry& b) const {
    if (!a.complete) {
      int32_t c = compareRecordsTotal(keys_, kept_[a.kept], kept_[b.kept]);
      if (c != 0) return c < 0;
    }
    return a.source < b.source;
  }

  // The full order of entries: key bytes first.
  bool entryLess(const SortEntry& a, const SortEntry& b) const {
    for (size_t w = 0; w < kKeyWords; ++w) {
      if (a.key[w] != b.key[w]) return a.key[w] < b.key[w];
    }
    return tiedEntryLess(a, b);
  }

  void insertionSort(SortEntry* entries, size_t count) const {
    // Entries that tie on their key bytes compare by their records' values:
    // those are fetched for all at once rather than one comparison at a time.
    for (size_t i = 0; i < count; ++i) {
      if (!entries[i].complete) kept_.prefetchStart(entries[i].kept);
    }
    for (size_t i = 0; i < count; ++i) {
      if (!entries[i].complete) kept_.prefetchValues(entries[i].kept);
    }
    for (size_t i = 1; i < count; ++i) {
      SortEntry item = entries[i];
      size_t j = i;
      for (; j > 0 && entryLess(item, entries[j - 1]); --j) entries[j] = entries[j - 1];
      entries[j] = item;
    }
  }

  void comparisonSort(SortEntry* entries, size_t count) const {
    std::sort(entries, entries + count,
              [this](const SortEntry& a, const SortEntry& b) { return entryLess(a, b); });
  }

  // Orders entries[0..count-1], alike in every key byte: by their records'
  // key bytes from `depth` + kKeyBytes on, where the entries do not hold
  // every key, else by input order. `sortOn(entries, count, depth)` sorts
  // entries alike in their records' first `depth` key bytes.
  template <class SortOn>
  void sortTied(SortEntry* entries, size_t count, size_t depth, SortOn sortOn) const {
    // Such entries are either all complete or none of them.
    if (entries[0].complete) {
      std::sort(entries, entries + count, [](const SortEntry& a, const SortEntry& b) {
        return a.source < b.source;
      });
      return;
    }
    if (depth >= kMostRefilledBytes) {
      comparisonSort(entries, count);
      return;
    }
    depth += kKeyBytes;
    for (size_t i = 0; i < count; ++i) {
      if (i + 16 < count) kept_.prefetchStart(entries[i + 16].kept);
      if (i + 8 < count) kept_.prefetchValues(entries[i + 8].kept);
      advanceSortKey(entries[i], depth, kept_[entries[i].kept], keys_);
    }
    sortOn(entries, count, depth);
  }

  // Sorts the entries at `from` (count of them, alike in their records'
  // first `depth` key bytes, and in their key bytes before `byte`) into
  // entryLess order, by the most significant byte first: each level finds
  // the first byte in which they differ, moves them into `to`, one bucket
  // for each value of that byte, in order, and sorts each bucket on the
  // next byte, moving it back. The order ends in `from` when `endInFrom`,
  // else in `to`; the other serves as scratch. Small buckets go to a
  // comparison sort; entries alike in every byte, to sortTied. Every step
  // only counts and copies within the given entries, so it stays in
  // bounds.
  void radixSortThrough(SortEntry* from, SortEntry* to, size_t count, size_t byte, size_t depth,
                        bool endInFrom) const {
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
  // place, as radixSortThrough does, moving them through the scratch once
  // they fit there. Until then, each level sorts in place: it counts the
  // entries of each value of the first byte in which they differ, which
  // gives each value its bucket, then takes each misplaced entry to the
  // next free place of its own bucket, taking up the entry found there in
  // turn, until every bucket holds its own; then it sorts each bucket on
  // the next byte.
  void radixSort(SortEntry* entries, size_t count, size_t byte, size_t depth) const {
    if (count <= room_ || count <= kSmall) {
      radixSortThrough(entries, scratch_, count, byte, depth, true);
      return;
    }
    byte = firstDifferingByte(entries, count, byte);
    if (byte == kKeyBytes) {
      sortTied(entries, count, depth, [&](SortEntry* tied, size_t n, size_t deeper) {
        radixSort(tied, n, 0, deeper);
      });
      return;
    }
    uint32_t size[256];
    spread(entries, count, byte, size);
    for (size_t d = 0, start = 0; d < 256; start += size[d], ++d) {
      if (size[d] > 1) radixSort(entries + start, size[d], byte + 1, depth);
    }
  }

  // One level of the in-place sort: puts entries[0..count-1] in buckets by
  // their key byte `byte`, and sets `size` to the buckets' sizes.
  static void spread(SortEntry* entries, size_t count, size_t byte, uint32_t size[256]) {
    uint32_t next[256], end[256];
    std::fill(size, size + 256, 0);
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
  }

  const KeyTable& keys_;
  const KeptValues& kept_;
  SortEntry* scratch_;
  size_t room_;
};

}  // namespace

namespace {

// Entries this many and more are sorted on two threads.
constexpr size_t kTwoThreadsFrom = 100000;

// Scratch for a sort of `count` entries: an eighth of them. The sort moves
// a group of entries through it once the group fits, and sorts larger
// groups in place; where memory for it is short, it makes do with `small`.
struct Scratch {
  Scratch(size_t count, SortEntry* small) : room(small), size(kSmall) {
    if (count / 8 > kSmall && table.reserve(count / 8)) {
      room = table.data();
      size = count / 8;
    }
  }
  LargeTable<SortEntry> table;
  SortEntry* room;
  size_t size;
};

// Sorts the buckets of `entries` that partition made, of `size`, on two
// threads: the first buckets, as far as about half the entries, on a
// second thread, the rest here. False, with nothing sorted, where no
// second thread can be had.
bool sortBucketsOnTwoThreads(const KeyTable& keys, const KeptValues& kept, SortEntry* entries,
                             size_t count, size_t byte, const size_t size[256]) {
  size_t split = 0, half = 0;
  while (split < 256 && half + size[split] <= count / 2) half += size[split++];
  auto sortBuckets = [&](size_t first, size_t last, SortEntry* start) {
    SortEntry small[kSmall];
    Scratch scratch(count / 2, small);
    EntrySorter sorter(keys, kept, scratch.room, scratch.size);
    for (size_t d = first; d < last; start += size[d], ++d) sorter.sortBucket(start, size[d], byte);
  };
  Thread first;
  if (!first.start([&] {
        sortBuckets(0, split, entries);
        return SUCCESS;
      })) {
    return false;
  }
  sortBuckets(split, 256, entries + half);
  first.join();
  return true;
}

}  // namespace

void sortRecords(const KeyTable& keys, RecordTable& records, Progress& progress) {
  const size_t count = records.recordCount();
  progress.report(Stage::SORTING, 0, 0);
  SortEntry* entries = records.entries();
  // A large table is split by its first differing byte, and its buckets
  // are sorted on both cores; the field operations are long done.
  if (count >= kTwoThreadsFrom && mayStartThreads()) {
    size_t byte, size[256];
    const EntrySorter splitter(keys, records.kept(), nullptr, 0);
    if (splitter.partition(entries, count, &byte, size) &&
        sortBucketsOnTwoThreads(keys, records.kept(), entries, count, byte, size)) {
      return;
    }
  }
  SortEntry small[kSmall];
  Scratch scratch(count, small);
  EntrySorter(keys, records.kept(), scratch.room, scratch.size).sort(entries, count);
}

}  // namespace qarvel
