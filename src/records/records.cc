#include "records/records.h"

#include <limits>

#include "fieldaccess/fieldaccess.h"
#include "main/status.h"
#include "order/order.h"
#include "platform/platform.h"
#include "platform/table_filler.h"

namespace qarvel {

// Aligned to the platform's large pages, so that they cover it whole.
alignas(kLargeTableAlignment) LineRecord RecordTable[kMaxRecords];
int32_t recordCount;

namespace {

char dataLine[kLineBufferSize];

// Takes the value of every key from `line` into `record`.
void takeKeyValues(const char* line, LineRecord& record) {
  for (int32_t k = 0; k < keyCount; ++k) {
    const SortKey& key = KeyTable[k];
    switch (key.typeTag[0]) {
      case 's': {
        char field[kFieldTextMax + 1];
        FieldText(line, field, key.fieldNumber);
        // The first 49 bytes at most, up to the NUL.
        char* slot = record.textKeys[k];
        int i = 0;
        for (; i < kTextKeySize - 1 && field[i] != '\0'; ++i) slot[i] = field[i];
        slot[i] = '\0';
        break;
      }
      case 'l': {
        int32_t value;
        FieldLong(line, &value, key.fieldNumber);
        record.longKeys[k] = value;
        break;
      }
      case 'd': {
        double value;
        FieldDouble(line, &value, key.fieldNumber);
        record.doubleKeys[k] = value;
        break;
      }
    }
  }
}

// What stripLineEnd leaves of the `got` bytes that the line read stored in
// `line`, without its scans: the text ends at the first NUL byte (at
// `firstNul`, -1 for none), or else before the LF that ends the line (the
// reading rules leave no CR). Cuts the line there, as stripLineEnd does,
// and returns its length.
int32_t strippedLength(char* line, int got, int firstNul) {
  if (firstNul >= 0) return firstNul;
  if (got > 0 && line[got - 1] == '\n') line[--got] = '\0';
  return got;
}

}  // namespace

int32_t loadRecords(TextInput& in) {
  TableFiller filler(RecordTable, sizeof RecordTable);
  recordCount = 0;
  for (;;) {
    int64_t offset = in.Tell();
    int firstNul;
    int got = in.ReadLine(dataLine, kLineBufferSize, &firstNul);
    if (got < 0) return ERR_LOAD_READ;
    if (got == 0) return 0;
    int32_t length = strippedLength(dataLine, got, firstNul);
    if (length == 0) continue;
    if (recordCount == kMaxRecords) return ERR_LOAD_CAPACITY;
    if (offset > std::numeric_limits<int32_t>::max()) return ERR_LOAD_READ;

    filler.Reach(sizeof(LineRecord) * (recordCount + 1));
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
