// What each key type does, in one place per type: how its value is laid
// out among a record's key values, how it is taken from a line (whose
// text is in the input's text encoding, which only a Japanese key reads
// by), how two values compare, and how a value is packed into a sort
// entry's key bytes. forKeyType picks the type of a key.
//
// A record's key values stand one right after the other, the keys of the
// KeyTable in turn, each as its type lays it out, with nothing between
// them. Functions that read or write a value take a pointer to it by
// reference and move it past the value.
#ifndef QARVEL_RECORDS_KEY_TYPES_H_
#define QARVEL_RECORDS_KEY_TYPES_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "collation/japanese_order.h"
#include "fieldaccess/fieldaccess.h"
#include "keys/dates.h"
#include "keys/keys.h"

namespace qarvel {

// One record's key values, laid out as above.
struct KeyValues {
  const unsigned char* bytes;
};

// The 8 bytes at `b` as a number, the first byte most significant.
inline uint64_t bigEndianWord(const unsigned char* b) {
  return uint64_t{b[0]} << 56 | uint64_t{b[1]} << 48 | uint64_t{b[2]} << 40 |
         uint64_t{b[3]} << 32 | uint64_t{b[4]} << 24 | uint64_t{b[5]} << 16 |
         uint64_t{b[6]} << 8 | uint64_t{b[7]};
}

// Builds key bytes: key values, each in a byte form whose unsigned byte
// order is the key's order (turned round for a descending key), one after
// the other as far as `capacity` bytes hold them.
template <size_t capacity>
class BasicKeyPacker {
 public:
  static constexpr size_t kKeyBytes = capacity;

  // Appends the NUL-terminated `text` with its NUL (so a shorter text
  // orders first), as far as it fits. True, with `text` moved past the
  // NUL, when it all fitted. Byte by byte: the text was just stored that
  // way, and a wider read of it would wait for those stores.
  bool putText(const unsigned char*& text, bool descending) {
    const unsigned char flip = descending ? 0xFF : 0x00;
    while (used_ < kKeyBytes) {
      unsigned char c = *text++;
      bytes_[used_++] = c ^ flip;
      if (c == '\0') return true;
    }
    return false;
  }

  // Appends the low `n` bytes of `value` (4 or 8), most significant first.
  template <size_t n>
  bool putBigEndian(uint64_t value, bool descending) {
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

  // The number of bytes appended.
  size_t size() const { return used_; }

  // The bytes appended: size() of them, then zeros as far as kZeroed
  // bytes reach.
  const unsigned char* bytes() const { return bytes_; }

  // Bytes 8w..8w+7 as a number, the first byte most significant; w below
  // kZeroed / 8.
  uint64_t word(size_t w) const { return bigEndianWord(bytes_ + 8 * w); }

 private:
  // 8 bytes of spare room behind the key bytes. Only the first bytes are
  // zeroed: word() reads them, and a large packer would otherwise clear
  // kilobytes for each record.
  static constexpr size_t kRoom = (kKeyBytes + 7) / 8 * 8 + 8;

 public:
  static constexpr size_t kZeroed = kRoom < 32 ? kRoom : 32;

  BasicKeyPacker() { std::memset(bytes_, 0, kZeroed); }

 private:
  unsigned char bytes_[kRoom];
  size_t used_ = 0;
};

// The key bytes of a sort entry: this many words.
constexpr size_t kKeyWords = 3;
using KeyPacker = BasicKeyPacker<8 * kKeyWords>;

// Key values compare as -1, 0 or +1 in the key's order, `descending` or
// not; when they are equal, both pointers have moved past them. With
// `nanGreatest`, a NaN is greater than every number and equal to another
// NaN; without, a NaN on either side makes the first value the greater
// (the tests' reference order, testing::compareRecords; not consistent).

// `result` in a key's order: turned round for a descending key.
inline int32_t inOrder(int32_t result, bool descending) {
  return descending ? -result : result;
}

// A value that is bytes none of which is NUL, then a NUL: compared as
// unsigned bytes (a value that is the start of another orders first), and
// packed as they are.
struct NulEndedValue {
  static size_t size(const unsigned char* value) {
    return std::strlen(reinterpret_cast<const char*>(value)) + 1;
  }
  template <bool nanGreatest>
  static int32_t compare(const unsigned char*& a, const unsigned char*& b, bool descending) {
    for (;; ++a, ++b) {
      if (*a != *b) return inOrder(*a < *b ? -1 : 1, descending);
      if (*a == '\0') break;
    }
    ++a;
    ++b;
    return 0;
  }
  template <class Packer>
  static bool pack(const unsigned char*& value, bool descending, Packer& packer) {
    return packer.putText(value, descending);
  }
};

// "s": the field's text as FieldText gives it (its first 999 bytes) and a
// NUL, compared as unsigned bytes.
struct TextKey : NulEndedValue {
  static constexpr size_t kSize = kFieldTextMax + 1;  // the most bytes a value takes

  static void store(const char* text, unsigned char*& out) {
    size_t i = 0;
    for (; i < kSize - 1 && text[i] != '\0'; ++i) {
      out[i] = static_cast<unsigned char>(text[i]);
    }
    out[i] = '\0';
    out += i + 1;
  }
  // Takes field `field` of `line`; true: a text is always a value.
  static bool take(const char* line, int32_t field, TextEncoding, unsigned char*& out) {
    char text[kFieldTextMax + 1];
    FieldText(line, text, field);
    store(text, out);
    return true;
  }
};

// "j": the sort key (japaneseSortKey) of the field's text as FieldText
// gives it, its first 999 bytes read in the input's text encoding: bytes
// without a NUL and a NUL, whose unsigned byte order is the Japanese order.
struct JapaneseKey : NulEndedValue {
  // The most bytes a value takes.
  static constexpr size_t kSize = japaneseSortKeyBound(kFieldTextMax);

  // Stores the sort key of `text` (NUL-terminated, at most kFieldTextMax
  // bytes), read in `encoding`.
  static void store(const char* text, TextEncoding encoding, unsigned char*& out) {
    out += japaneseSortKey(text, encoding, out);
  }
  // Takes field `field` of `line`; true: a text is always a value.
  static bool take(const char* line, int32_t field, TextEncoding encoding, unsigned char*& out) {
    char text[kFieldTextMax + 1];
    FieldText(line, text, field);
    store(text, encoding, out);
    return true;
  }
};

// A number laid out as its bytes in the machine's order.
template <class T>
struct FixedWidthValue {
  static size_t size(const unsigned char*) { return sizeof(T); }
  static void store(T value, unsigned char*& out) {
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
  }
  static T load(const unsigned char*& in) {
    T value;
    std::memcpy(&value, in, sizeof value);
    in += sizeof value;
    return value;
  }
};

// "l": a signed 32-bit integer, 4 bytes in the machine's order: the
// number FieldDouble reads, so every form a real key reads, its integer
// part toward zero, clamped to 32 bits; NaN is 0.
struct IntegerKey : FixedWidthValue<int32_t> {
  // Takes field `field` of `line`; whether it held a number.
  static bool take(const char* line, int32_t field, TextEncoding, unsigned char*& out) {
    double value;
    const int32_t result = FieldDouble(line, &value, field);
    store(integerPart(value), out);
    return result == 0;
  }
  static int32_t integerPart(double value) {
    if (value != value) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);  // toward zero
  }
  template <bool nanGreatest>
  static int32_t compare(const unsigned char*& a, const unsigned char*& b, bool descending) {
    int32_t x = load(a), y = load(b);
    return inOrder((x > y) - (x < y), descending);
  }
  template <class Packer>
  static bool pack(const unsigned char*& value, bool descending, Packer& packer) {
    const uint32_t bits = static_cast<uint32_t>(load(value)) ^ 0x80000000u;
    return packer.template putBigEndian<4>(bits, descending);
  }
};

// "d": a 64-bit IEEE 754 double, 8 bytes in the machine's order; -0 and +0
// are equal.
struct RealKey : FixedWidthValue<double> {
  // Takes field `field` of `line`; whether it held a number.
  static bool take(const char* line, int32_t field, TextEncoding, unsigned char*& out) {
    double value;
    const int32_t result = FieldDouble(line, &value, field);
    store(value, out);
    return result == 0;
  }
  template <bool nanGreatest>
  static int32_t compare(const unsigned char*& a, const unsigned char*& b, bool descending) {
    double x = load(a), y = load(b);
    if (nanGreatest && (x != x || y != y)) return inOrder((x != x) - (y != y), descending);
    return inOrder(x < y ? -1 : x == y ? 0 : 1, descending);  // a NaN makes a the greater
  }
  template <class Packer>
  static bool pack(const unsigned char*& value, bool descending, Packer& packer) {
    return packer.template putBigEndian<8>(orderedBits(load(value)), descending);
  }
  // The bits of `value`, turned so that unsigned order is numeric order;
  // -0 and +0 become the same, and a NaN goes above +infinity.
  static uint64_t orderedBits(double value) {
    if (value != value) return ~uint64_t{0};
    if (value == 0.0) value = 0.0;
    uint64_t bits = std::bit_cast<uint64_t>(value);
    return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  }
};

// "t": a date, a date and time, or a time of day, read by readDateTime
// from the field's text as FieldText gives it; 8 bytes in the machine's
// order: the reading's microseconds with their sign bit turned, so that
// unsigned order is time order, or kUnreadable for a field that holds
// none. Unreadable fields come after every date in either order.
struct DateKey : FixedWidthValue<uint64_t> {
  static constexpr uint64_t kUnreadable = ~uint64_t{0};  // no reading reaches it

  // Takes field `field` of `line`; whether it held a date or time.
  static bool take(const char* line, int32_t field, TextEncoding, unsigned char*& out) {
    char text[kFieldTextMax + 1];
    FieldText(line, text, field);
    int64_t micros;
    const bool read = readDateTime(text, &micros);
    store(read ? static_cast<uint64_t>(micros) ^ (uint64_t{1} << 63) : kUnreadable, out);
    return read;
  }
  template <bool nanGreatest>
  static int32_t compare(const unsigned char*& a, const unsigned char*& b, bool descending) {
    uint64_t x = load(a), y = load(b);
    if (x == y) return 0;
    if (x == kUnreadable || y == kUnreadable) return x == kUnreadable ? 1 : -1;
    return inOrder(x < y ? -1 : 1, descending);
  }
  template <class Packer>
  static bool pack(const unsigned char*& value, bool descending, Packer& packer) {
    uint64_t bits = load(value);
    // Turned round by hand for a descending key, the unreadable mark kept.
    if (descending && bits != kUnreadable) bits = ~bits;
    return packer.template putBigEndian<8>(bits, false);
  }
};

// Calls `f` with the type of `key` (TextKey, IntegerKey, RealKey, DateKey
// or JapaneseKey) and returns what it returns.
template <class F>
decltype(auto) forKeyType(const SortKey& key, F&& f) {
  switch (key.type) {
    case KeyType::TEXT: return f(TextKey{});
    case KeyType::INTEGER: return f(IntegerKey{});
    case KeyType::REAL: return f(RealKey{});
    case KeyType::DATE: return f(DateKey{});
    case KeyType::JAPANESE: return f(JapaneseKey{});
  }
  __builtin_unreachable();
}

// Compares two records' key values key by key in `keys` order, each as
// its type compares it (with `nanGreatest` as there), the first unequal
// one deciding: -1, 0 or +1.
template <bool nanGreatest>
int32_t compareKeyValues(const KeyTable& keys, KeyValues a, KeyValues b) {
  const unsigned char* x = a.bytes;
  const unsigned char* y = b.bytes;
  for (const SortKey& key : keys) {
    const int32_t result = forKeyType(
        key, [&](auto type) { return type.template compare<nanGreatest>(x, y, key.descending); });
    if (result != 0) return result;
  }
  return 0;
}

// The most bytes one key's value takes: a Japanese sort key's.
constexpr size_t kMaxKeyValueBytes = JapaneseKey::kSize;
static_assert(kMaxKeyValueBytes >= TextKey::kSize);

// The most bytes one record's key values take: ten Japanese sort keys.
constexpr size_t kMaxKeyValuesBytes = size_t{KeyTable::kMaxKeys} * kMaxKeyValueBytes;

// A record's key bytes from a key's first byte on, as far as the key bytes
// of a sort entry reach beyond that key's last byte: a key's bytes are as
// many as its value takes among the record's values.
using FurtherKeyPacker = BasicKeyPacker<kMaxKeyValueBytes + KeyPacker::kKeyBytes>;

}  // namespace qarvel

#endif  // QARVEL_RECORDS_KEY_TYPES_H_
