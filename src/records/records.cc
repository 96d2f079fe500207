#include "records/records.h"

#include <cstring>
#include <limits>

#include "records/key_types.h"
#include "records/sort_entry.h"

namespace qarvel {

int32_t recordCount;
RecordValues RecordTable;

static_assert(size_t{kMaxRecords} * kMaxRecordBytes <= std::numeric_limits<uint32_t>::max(),
              "a start in the RecordTable fits 32 bits");

void RecordValues::keep(int32_t index, const unsigned char* values, size_t size) {
  start_.reach(static_cast<size_t>(index) + 1);
  bytes_.reach(used_ + size);
  start_[index] = static_cast<uint32_t>(used_);
  std::memcpy(bytes_.data() + used_, values, size);
  used_ += size;
}

size_t takeKeyValues(const char* line, unsigned char* values) {
  unsigned char* out = values;
  for (int32_t k = 0; k < keyCount; ++k) {
    const SortKey& key = KeyTable[k];
    forKeyType(key, [&](auto type) { type.take(line, key.fieldNumber, out); });
  }
  return static_cast<size_t>(out - values);
}

void clearRecords() {
  recordCount = 0;
  RecordTable.clear();
}

void addRecord(int32_t lineOffset, int32_t lineLength, const unsigned char* values, size_t size) {
  const int32_t index = recordCount++;
  if (!prepareSortEntry(index, lineOffset, lineLength, values)) {
    RecordTable.keep(index, values, size);
  }
}

namespace {

char dataLine[kLineBufferSize];

}  // namespace

Status loadRecords(TextInput& in) {
  clearRecords();
  for (;;) {
    int64_t offset = in.tell();
    int firstNul;
    int got = in.readLine(dataLine, kLineBufferSize, &firstNul);
    if (got < 0) return ERR_LOAD_READ;
    if (got == 0) return SUCCESS;
    // The text ends at the first NUL; the reading rules leave no CR in it.
    const size_t text = firstNul >= 0 ? static_cast<size_t>(firstNul) : static_cast<size_t>(got);
    const int32_t length = static_cast<int32_t>(stripLineEnd(dataLine, text));
    if (length == 0) continue;
    if (recordCount == kMaxRecords) return ERR_LOAD_CAPACITY;
    if (offset > std::numeric_limits<int32_t>::max()) return ERR_LOAD_READ;

    unsigned char values[kMaxRecordBytes];
    const size_t size = takeKeyValues(dataLine, values);
    addRecord(static_cast<int32_t>(offset), length, values, size);
  }
}

}  // namespace qarvel
