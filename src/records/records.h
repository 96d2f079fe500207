// The records: one per data line, or per 999-byte piece of a longer line,
// in input order. Record i's sort entry (SortEntries[i], sort_entry.h)
// holds where its line lies and its leading key bytes; where those bytes
// do not hold every key, the RecordTable keeps the record's key values as
// well, for the sort to break ties with.
#ifndef QARVEL_RECORDS_RECORDS_H_
#define QARVEL_RECORDS_RECORDS_H_

#include <cstddef>
#include <cstdint>

#include "keys/keys.h"
#include "main/status.h"
#include "platform/large_table.h"
#include "platform/text_input.h"

namespace qarvel {

constexpr int32_t kMaxRecords = 200000;
constexpr int kLineBufferSize = 1000;  // a line or piece, NUL included
constexpr int kTextKeySize = 50;       // a text key value, NUL included
// The most bytes one record's key values take: ten texts.
constexpr size_t kMaxRecordBytes = size_t{kMaxKeys} * kTextKeySize;

// One record's key values: KeyTable[0..keyCount-1] in turn, each laid out
// as its type in key_types.h says (a text of at most 49 bytes and its NUL,
// a 4-byte integer, an 8-byte double), one right after the other.
struct LineRecord {
  const unsigned char* values;
};

// The number of records made.
extern int32_t recordCount;

// The key values of the records that need them kept, in static storage of
// which a run touches only what it fills: each record's values take only
// the bytes they need.
class RecordValues {
 public:
  // Keeps `size` bytes of `values` as those of record `index`.
  void keep(int32_t index, const unsigned char* values, size_t size);

  // The values kept for record `index`.
  LineRecord operator[](int32_t index) const { return {bytes_.data() + start_[index]}; }

  // Ask the processor to fetch where record `index`'s values lie, and
  // then (once that has come) the values, ahead of operator[].
  void prefetchStart(int32_t index) const { __builtin_prefetch(&start_[index]); }
  void prefetchValues(int32_t index) const { __builtin_prefetch(bytes_.data() + start_[index]); }

  // Forgets every record's values.
  void clear() { used_ = 0; }

 private:
  LargeTable<uint32_t, kMaxRecords> start_;  // record i's values start at bytes_[start_[i]]
  LargeTable<unsigned char, kMaxRecords * kMaxRecordBytes> bytes_;
  size_t used_ = 0;
};

extern RecordValues RecordTable;

// Takes the values of KeyTable[0..keyCount-1] from `line` (a data line,
// NUL-terminated) into `values` (room for kMaxRecordBytes) and returns
// the number of bytes they take.
size_t takeKeyValues(const char* line, unsigned char* values);

// Sets recordCount to 0 and forgets every record's values.
void clearRecords();

// Makes record number recordCount (which must be below kMaxRecords) of
// the line at `lineOffset`, `lineLength` bytes long (1..999), whose key
// values are the `size` bytes at `values`, and counts it: makes its sort
// entry and, where the entry does not hold every key, keeps its values in
// the RecordTable.
void addRecord(int32_t lineOffset, int32_t lineLength, const unsigned char* values, size_t size);

// Reads every line left in `in` (which stands just after the title line)
// and makes a record of each non-empty line, or of each 999-byte piece of a
// longer one, taking the values of KeyTable[0..keyCount-1]. A text key
// holds the first 49 bytes of its field. Returns 0; ERR_LOAD_CAPACITY at a
// 200001st record; ERR_LOAD_READ on a read error or a line that starts
// beyond offset 2147483647.
Status loadRecords(TextInput& in);

}  // namespace qarvel

#endif  // QARVEL_RECORDS_RECORDS_H_
