#include "records/records.h"

#include <limits>

#include "records/key_types.h"
#include "records/sort_entry.h"

namespace qarvel {

LargeTable<LineRecord, kMaxRecords> RecordTable;
int32_t recordCount;

namespace {

char dataLine[kLineBufferSize];

// Takes the value of every key from `line` into `record`.
void takeKeyValues(const char* line, LineRecord& record) {
  for (int32_t k = 0; k < keyCount; ++k) {
    const SortKey& key = KeyTable[k];
    forKeyType(key, [&](auto type) { type.Take(line, key.fieldNumber, record, k); });
  }
}

}  // namespace

Status loadRecords(TextInput& in) {
  recordCount = 0;
  for (;;) {
    int64_t offset = in.Tell();
    int firstNul;
    int got = in.ReadLine(dataLine, kLineBufferSize, &firstNul);
    if (got < 0) return ERR_LOAD_READ;
    if (got == 0) return SUCCESS;
    // The text ends at the first NUL; the reading rules leave no CR in it.
    const size_t text = firstNul >= 0 ? static_cast<size_t>(firstNul) : static_cast<size_t>(got);
    const int32_t length = static_cast<int32_t>(stripLineEnd(dataLine, text));
    if (length == 0) continue;
    if (recordCount == kMaxRecords) return ERR_LOAD_CAPACITY;
    if (offset > std::numeric_limits<int32_t>::max()) return ERR_LOAD_READ;

    RecordTable.Reach(static_cast<size_t>(recordCount) + 1);
    LineRecord& record = RecordTable[recordCount];
    record.lineOffset = static_cast<int32_t>(offset);
    record.lineLength = length;
    takeKeyValues(dataLine, record);
    // The sort's entry is made while the record is at hand.
    prepareSortEntry(recordCount);
    ++recordCount;
  }
}

}  // namespace qarvel
