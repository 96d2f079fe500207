#include "order/order.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/platform.h"
#include "platform/table_filler.h"

namespace qarvel {

alignas(kLargeTableAlignment) SortEntry SortEntries[kMaxRecords];

static_assert(sizeof(SortEntry) == 32);
static_assert(kMaxRecords <= (1 << 18), "SortEntry::record holds the index");
static_assert(kLineBufferSize <= (1 << 10), "SortEntry::lineLength holds it");

namespace {

// Compares the two records' values of key k: -1, 0 or +1 before the key's
// direction is applied. With `nanGreatest`, a NaN is greater than every
// number and equal to another NaN; without, as compareRecords says.
template <bool nanGreatest>
int32_t compareKey(const LineRecord& a, const LineRecord& b, int32_t k) {
  switch (KeyTable[k].typeTag[0]) {
    case 's': {
      // strcmp orders by the first differing byte taken as unsigned.
      int c = std::strcmp(a.textKeys[k], b.textKeys[k]);
      return (c > 0) - (c < 0);
    }
    case 'l': {
      int32_t x = a.longKeys[k], y = b.longKeys[k];
      return (x > y) - (x < y);
    }
    case 'd': {
      double x = a.doubleKeys[k], y = b.doubleKeys[k];
      if (nanGreatest && (x != x || y != y)) return (x != x) - (y != y);
      return x < y ? -1 : x == y ? 0 : 1;  // a NaN makes a the greater
    }
  }
  return 0;
}

template <bool nanGreatest>
int32_t compareKeys(const LineRecord& a, const LineRecord& b) {
  for (int32_t k = 0; k < keyCount; ++k) {
    int32_t result = compareKey<nanGreatest>(a, b, k);
    if (result != 0) return KeyTable[k].orderTag[0] == 'u' ? result : -result;
  }
  return 0;
}

}  // namespace

int32_t compareRecords(const LineRecord& a, const LineRecord& b) {
  return compareKeys<false>(a, b);
}

int32_t compareRecordsTotal(const LineRecord& a, const LineRecord& b) {
  return compareKeys<true>(a, b);
}

namespace {

constexpr size_t kKeyBytes = sizeof(SortEntry::key);

// Packs key values, each in a byte form whose unsigned byte order is the
// key's order (turned round for a descending key), into a SortEntry's key.
class KeyPacker {
 public:
  // Appends the NUL-terminated `text` with its NUL (so a shorter text
  // orders first), as far as it fits; false when it did not all fit. Byte
  // by byte: the text was just stored that way, and a wider read of it
  // would wait for those stores.
  bool PutText(const char* text, bool descending) {
    const unsigned char flip = descending ? 0xFF : 0x00;
    while (used_ < kKeyBytes) {
      unsigned char c = static_cast<unsigned char>(*text++);
      bytes_[used_++] = c ^ flip;
      if (c == '\0') return true;
    }
    return false;
  }

  // Appends the low `n` bytes of `value` (4 or 8), most significant first.
  template <size_t n>
  bool PutBigEndian(uint64_t value, bool descending) {
    if (descending) value = ~value;
    // All 8 bytes in one store, the n bytes first: what does not fit goes
    // to the spare room behind the key bytes, which no word takes in.
    uint64_t bytes = value << (64 - 8 * n);
    if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
    std::memcpy(bytes_ + used_, &bytes, sizeof bytes);
    size_t fit = n < kKeyBytes - used_ ? n : kKeyBytes - used_;
    used_ += fit;
    return fit == n;
  }

  uint64_t Word(size_t n) const {
    const unsigned char* b = bytes_ + 8 * n;
    return uint64_t{b[0]} << 56 | uint64_t{b[1]} << 48 | uint64_t{b[2]} << 40 |
           uint64_t{b[3]} << 32 | uint64_t{b[4]} << 24 | uint64_t{b[5]} << 16 |
           uint64_t{b[6]} << 8 | uint64_t{b[7]};
  }

 private:
  unsigned char bytes_[kKeyBytes + 8] = {};  // 8 bytes of spare room
  size_t used_ = 0;
};

// A double's bits, turned so that unsigned order is numeric order; -0 and
// +0 become the same, and a NaN goes above +infinity.
uint64_t OrderedBits(double value) {
  if (value != value) return ~uint64_t{0};
  if (value == 0.0) value = 0.0;
  uint64_t bits = std::bit_cast<uint64_t>(value);
  return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

}  // namespace

void prepareSortEntry(int32_t index) {
  static TableFiller filler(SortEntries, sizeof SortEntries);
  filler.Reach(sizeof(SortEntry) * (static_cast<size_t>(index) + 1));
  const LineRecord& record = RecordTable[index];
  KeyPacker packer;
  bool fits = true;
  for (int32_t k = 0; k < keyCount && fits; ++k) {
    const SortKey& key = KeyTable[k];
    bool descending = key.orderTag[0] != 'u';
    switch (key.typeTag[0]) {
      case 's':
        fits = packer.PutText(record.textKeys[k], descending);
        break;
      case 'l':
        fits = packer.PutBigEndian<4>(
            static_cast<uint32_t>(record.longKeys[k]) ^ 0x80000000u, descending);
        break;
      case 'd':
        fits = packer.PutBigEndian<8>(OrderedBits(record.doubleKeys[k]), descending);
        break;
    }
  }
  SortEntry& entry = SortEntries[index];
  for (size_t w = 0; w < 3; ++w) entry.key[w] = packer.Word(w);
  entry.lineOffset = record.lineOffset;
  entry.record = static_cast<uint32_t>(index);
  entry.lineLength = static_cast<uint32_t>(record.lineLength);
  entry.complete = fits;
}

namespace {

// The order of entries alike in every key byte: the records, where a key
// was left out of the bytes, then input order.
bool TiedEntryLess(const SortEntry& a, const SortEntry& b) {
  if (!(a.complete && b.complete)) {
    int32_t c = compareRecordsTotal(RecordTable[a.record], RecordTable[b.record]);
    if (c != 0) return c < 0;
  }
  return a.record < b.record;
}

// The full order of entries: key bytes first.
inline bool EntryLess(const SortEntry& a, const SortEntry& b) {
  for (size_t w = 0; w < 3; ++w) {
    if (a.key[w] != b.key[w]) return a.key[w] < b.key[w];
  }
  return TiedEntryLess(a, b);
}

size_t Digit(const SortEntry& e, size_t byte) {
  return static_cast<size_t>(e.key[byte / 8] >> (56 - 8 * (byte % 8))) & 0xFF;
}

// The first key byte, from `byte` on, in which entries[0..count-1] are not
// all alike; kKeyBytes when they are alike in every one.
size_t FirstDifferingByte(const SortEntry* entries, size_t count, size_t byte) {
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

void InsertionSort(SortEntry* entries, size_t count) {
  for (size_t i = 1; i < count; ++i) {
    SortEntry item = entries[i];
    size_t j = i;
    for (; j > 0 && EntryLess(item, entries[j - 1]); --j) entries[j] = entries[j - 1];
    entries[j] = item;
  }
}

// Sorts the entries at `from` (count of them, alike in their key bytes
// before `byte`) into EntryLess order, by the most significant byte first:
// each level finds the first byte in which they differ, moves them into
// `to`, one bucket for each value of that byte, in order, and sorts each
// bucket on the next byte, moving it back. The order ends in `from` when
// `endInFrom`, else in `to`; the other serves as scratch. Small buckets,
// and entries alike in every byte, go to a comparison sort. Every step only
// counts and copies within the given entries, so it stays in bounds.
void RadixSort(SortEntry* from, SortEntry* to, size_t count, size_t byte,
               bool endInFrom) {
  if (count <= kSmall || (byte = FirstDifferingByte(from, count, byte)) == kKeyBytes) {
    SortEntry* out = endInFrom ? from : to;
    if (!endInFrom) std::copy(from, from + count, to);
    if (count <= kSmall) {
      InsertionSort(out, count);
    } else {
      std::sort(out, out + count, EntryLess);
    }
    return;
  }
  uint32_t size[256] = {}, next[256];
  for (size_t i = 0; i < count; ++i) ++size[Digit(from[i], byte)];
  for (uint32_t d = 0, sum = 0; d < 256; sum += size[d], ++d) next[d] = sum;
  for (size_t i = 0; i < count; ++i) to[next[Digit(from[i], byte)]++] = from[i];
  for (size_t d = 0, start = 0; d < 256; start += size[d], ++d) {
    if (size[d] > 0) RadixSort(to + start, from + start, size[d], byte + 1, !endInFrom);
  }
}

}  // namespace

void sortRecords() {
  const size_t count = static_cast<size_t>(recordCount);
  // Room to move the entries into, for the time of the sort; where memory
  // is short, a comparison sort in place gives the same order, slower.
  const size_t bytes = count * sizeof(SortEntry);
  char* scratch = AllocateBuffer(bytes);
  if (scratch == nullptr) {
    std::sort(SortEntries, SortEntries + count, EntryLess);
    return;
  }
  RadixSort(SortEntries, reinterpret_cast<SortEntry*>(scratch), count, 0, true);
  FreeBuffer(scratch, bytes);
}

}  // namespace qarvel
