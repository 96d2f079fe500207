// The record table: one entry per data line, holding where the line lies
// in the input and the value of every sort key.
#ifndef QARVEL_RECORDS_RECORDS_H_
#define QARVEL_RECORDS_RECORDS_H_

#include <cstdint>

#include "keys/keys.h"
#include "main/status.h"
#include "platform/large_table.h"
#include "platform/text_input.h"

namespace qarvel {

constexpr int32_t kMaxRecords = 200000;
constexpr int kLineBufferSize = 1000;  // a line or piece, NUL included
constexpr int kTextKeySize = 50;       // a text key value, NUL included

struct LineRecord {
  int32_t lineOffset;  // byte offset of the line's first byte in the input
  int32_t lineLength;  // bytes of line text, 1..999
  char textKeys[kMaxKeys][kTextKeySize];  // slot k: key k when typed "s"
  int32_t longKeys[kMaxKeys];             // slot k: key k when typed "l"
  double doubleKeys[kMaxKeys];            // slot k: key k when typed "d"
};

// Entries 0..recordCount-1 are in use. The key slots that a record's keys
// do not use are zero in a process's first load; a later load (in the
// tests) leaves what an earlier one wrote there.
extern LargeTable<LineRecord, kMaxRecords> RecordTable;
extern int32_t recordCount;

// Reads every line left in `in` (which stands just after the title line)
// and makes a record of each non-empty line, or of each 999-byte piece of a
// longer one, taking the values of KeyTable[0..keyCount-1]. A text key
// holds the first 49 bytes of its field. Makes each record's sort entry
// as it goes (prepareSortEntry). Returns 0; ERR_LOAD_CAPACITY at a
// 200001st record; ERR_LOAD_READ on a read error or a line that starts
// beyond offset 2147483647.
Status loadRecords(TextInput& in);

}  // namespace qarvel

#endif  // QARVEL_RECORDS_RECORDS_H_
