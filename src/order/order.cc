#include "order/order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "order/merge_sort.h"
#include "platform/platform.h"

namespace qarvel {

int32_t RecordOrder[kMaxRecords];

int32_t compareRecords(const LineRecord& a, const LineRecord& b) {
  for (int32_t k = 0; k < keyCount; ++k) {
    const SortKey& key = KeyTable[k];
    int32_t result = 0;
    switch (key.typeTag[0]) {
      case 's': {
        // strcmp orders by the first differing byte taken as unsigned.
        int c = std::strcmp(a.textKeys[k], b.textKeys[k]);
        result = (c > 0) - (c < 0);
        break;
      }
      case 'l': {
        int32_t x = a.longKeys[k], y = b.longKeys[k];
        result = (x > y) - (x < y);
        break;
      }
      case 'd': {
        double x = a.doubleKeys[k], y = b.doubleKeys[k];
        result = x < y ? -1 : x == y ? 0 : 1;  // a NaN makes a the greater
        break;
      }
    }
    if (result != 0) return key.orderTag[0] == 'u' ? result : -result;
  }
  return 0;
}

namespace {

// What the sort moves: a record's index and the leading bytes of its keys,
// packed so that comparing two entries' bytes as unsigned numbers gives
// compareRecords' order as far as the bytes reach. Only when the bytes
// tie, or a NaN took part, does the sort look at the records themselves.
// Packed to 28 bytes: beside the record table, the sort's two arrays of
// entries are the largest memory of a run.
#pragma pack(push, 4)
struct SortEntry {
  static constexpr size_t kWords = 3;
  uint64_t key[kWords];  // key bytes, the first in the most significant place
  uint32_t slot;         // index into RecordTable, and the two flags below

  static constexpr uint32_t kComplete = 1u << 31;  // every key is whole in
                                                   // the bytes
  static constexpr uint32_t kNan = 1u << 30;  // a real key is a NaN: the
                                              // bytes cannot decide
  int32_t index() const { return static_cast<int32_t>(slot & (kNan - 1)); }
};
#pragma pack(pop)
static_assert(sizeof(SortEntry) == 28);
static_assert(kMaxRecords < SortEntry::kNan);

// Packs key values, each in a byte form whose unsigned byte order is the
// key's order (turned round for a descending key), into the bytes of a
// SortEntry's key.
class KeyPacker {
 public:
  // Appends `n` bytes; false when they did not all fit.
  bool Put(const unsigned char* p, size_t n, bool descending) {
    size_t fit = n < kSize - used_ ? n : kSize - used_;
    for (size_t i = 0; i < fit; ++i) {
      bytes_[used_++] = descending ? static_cast<unsigned char>(~p[i]) : p[i];
    }
    return fit == n;
  }

  bool PutBigEndian(uint64_t value, size_t n, bool descending) {
    unsigned char b[8];
    for (size_t i = 0; i < n; ++i) b[i] = value >> (8 * (n - 1 - i));
    return Put(b, n, descending);
  }

  uint64_t Word(size_t n) const {
    uint64_t w = 0;
    for (size_t i = 8 * n; i < 8 * n + 8; ++i) w = (w << 8) | bytes_[i];
    return w;
  }

 private:
  static constexpr size_t kSize = 8 * SortEntry::kWords;
  unsigned char bytes_[kSize] = {};
  size_t used_ = 0;
};

// A double's bits, turned so that unsigned order is numeric order; -0 and
// +0 become the same.
uint64_t OrderedBits(double value) {
  if (value == 0.0) value = 0.0;
  uint64_t bits = std::bit_cast<uint64_t>(value);
  return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

SortEntry MakeEntry(int32_t index) {
  const LineRecord& record = RecordTable[index];
  SortEntry entry;
  entry.slot = static_cast<uint32_t>(index);
  KeyPacker packer;
  bool fits = true;
  for (int32_t k = 0; k < keyCount && fits; ++k) {
    const SortKey& key = KeyTable[k];
    bool descending = key.orderTag[0] != 'u';
    switch (key.typeTag[0]) {
      case 's': {
        const char* text = record.textKeys[k];
        // The text with its NUL: a shorter text orders first.
        fits = packer.Put(reinterpret_cast<const unsigned char*>(text),
                          std::strlen(text) + 1, descending);
        break;
      }
      case 'l':
        fits = packer.PutBigEndian(
            static_cast<uint32_t>(record.longKeys[k]) ^ 0x80000000u, 4,
            descending);
        break;
      case 'd': {
        double value = record.doubleKeys[k];
        if (value != value) {
          entry.slot |= SortEntry::kNan;
          fits = false;
        } else {
          fits = packer.PutBigEndian(OrderedBits(value), 8, descending);
        }
        break;
      }
    }
  }
  for (size_t w = 0; w < SortEntry::kWords; ++w) entry.key[w] = packer.Word(w);
  if (fits) entry.slot |= SortEntry::kComplete;
  return entry;
}

int32_t CompareEntries(const SortEntry& a, const SortEntry& b) {
  if (((a.slot | b.slot) & SortEntry::kNan) == 0) {
    for (size_t w = 0; w < SortEntry::kWords; ++w) {
      if (a.key[w] != b.key[w]) return a.key[w] < b.key[w] ? -1 : 1;
    }
    if (a.slot & b.slot & SortEntry::kComplete) return 0;
  }
  return compareRecords(RecordTable[a.index()], RecordTable[b.index()]);
}

bool SameKeyBytes(const SortEntry& a, const SortEntry& b) {
  for (size_t w = 0; w < SortEntry::kWords; ++w) {
    if (a.key[w] != b.key[w]) return false;
  }
  return true;
}

// Sorts entries[0..count-1] by their key bytes alone, stably, with one
// counting pass per byte from the last to the first; a byte that is the
// same in every entry takes no pass. Every step only counts and copies, so
// it finishes and stays in bounds whatever the bytes. The result ends in
// `entries`; `scratch` has room for `count` entries.
void RadixSortByKeyBytes(SortEntry* entries, SortEntry* scratch,
                         size_t count) {
  constexpr size_t kBytes = 8 * SortEntry::kWords;
  auto digit = [](const SortEntry& e, size_t byte) {
    return static_cast<size_t>(e.key[byte / 8] >> (56 - 8 * (byte % 8))) &
           0xFF;
  };
  std::vector<uint32_t> counts(kBytes * 256, 0);
  for (size_t i = 0; i < count; ++i) {
    for (size_t byte = 0; byte < kBytes; ++byte) {
      ++counts[byte * 256 + digit(entries[i], byte)];
    }
  }
  SortEntry* from = entries;
  SortEntry* to = scratch;
  for (size_t byte = kBytes; byte-- > 0;) {
    uint32_t* count_of = &counts[byte * 256];
    if (count_of[digit(from[0], byte)] == count) continue;  // all alike
    uint32_t next[256];
    uint32_t sum = 0;
    for (size_t d = 0; d < 256; ++d) {
      next[d] = sum;
      sum += count_of[d];
    }
    for (size_t i = 0; i < count; ++i) to[next[digit(from[i], byte)]++] = from[i];
    std::swap(from, to);
  }
  if (from != entries) std::copy(from, from + count, entries);
}

}  // namespace

void sortRecords() {
  const size_t count = static_cast<size_t>(recordCount);
  if (count == 0) return;
  // The entries and the sort's scratch; freed again before the output is
  // written.
  std::unique_ptr<SortEntry[]> memory(new SortEntry[2 * count]);
  PrepareLargeTable(memory.get(), 2 * count * sizeof(SortEntry));
  SortEntry* entries = memory.get();
  SortEntry* scratch = memory.get() + count;
  for (size_t i = 0; i < count; ++i) {
    entries[i] = MakeEntry(static_cast<int32_t>(i));
  }
  // The key bytes give the order, but for entries whose bytes tie and
  // leave a key out, or that hold a NaN: the comparison settles those runs.
  RadixSortByKeyBytes(entries, scratch, count);
  for (size_t first = 0; first < count;) {
    size_t end = first + 1;
    bool settled = (entries[first].slot & SortEntry::kComplete) != 0;
    while (end < count && SameKeyBytes(entries[end], entries[first])) {
      settled = settled && (entries[end].slot & SortEntry::kComplete) != 0;
      ++end;
    }
    if (!settled && end - first > 1) {
      MergeSort(entries + first, scratch, end - first, CompareEntries);
    }
    first = end;
  }
  for (size_t i = 0; i < count; ++i) RecordOrder[i] = entries[i].index();
}

}  // namespace qarvel
