#include "records/records.h"

#include <algorithm>
#include <cstring>

namespace qarvel {

bool KeptValues::keep(const unsigned char* values, size_t size, uint32_t* index) {
  if (starts_.size() >= UINT32_MAX) return false;
  const size_t start = bytes_.size();
  unsigned char* room = bytes_.append(size);
  if (room == nullptr) return false;
  uint64_t* slot = starts_.append();
  if (slot == nullptr) {
    bytes_.truncate(start);
    return false;
  }
  *slot = start;
  std::memcpy(room, values, size);
  *index = static_cast<uint32_t>(starts_.size() - 1);
  return true;
}

bool RecordTable::add(uint64_t lineOffset, const unsigned char* values, size_t size,
                      const KeyTable& keys) {
  if (entries_.size() >= UINT32_MAX) return false;  // the sort counts in 32 bits
  SortEntry* entry = entries_.append();
  if (entry == nullptr) return false;
  entry->lineOffset = lineOffset;
  entry->kept = 0;
  if (!packSortKey(*entry, {values}, keys)) {
    return kept_.keep(values, size, &entry->kept);
  }
  return true;
}

size_t takeKeyValues(const KeyTable& keys, const char* line, unsigned char* values) {
  unsigned char* out = values;
  for (const SortKey& key : keys) {
    forKeyType(key, [&](auto type) { type.take(line, key.fieldNumber, out); });
  }
  return static_cast<size_t>(out - values);
}

size_t mostRecords(std::string_view bytes) {
  return countLineEnds(bytes) + 1;
}

Status loadRecords(TextInput& in, const KeyTable& keys, RecordTable* records,
                   Progress& progress) {
  LineBuffer line;
  for (;;) {
    const uint64_t offset = static_cast<uint64_t>(in.tell());
    progress.report(Stage::READING, offset, in.fileSize());
    switch (in.readLine(line)) {
      case LineRead::LINE: break;
      case LineRead::END_OF_DATA: return SUCCESS;
      case LineRead::READ_FAILED: return ERR_LOAD_READ;
      case LineRead::NO_MEMORY: return ERR_LOAD_MEMORY;
    }
    if (line.cutToText() == 0) continue;
    unsigned char values[kMaxKeyValuesBytes];
    const size_t size = takeKeyValues(keys, line.data(), values);
    if (!records->add(offset, values, size, keys)) return ERR_LOAD_MEMORY;
  }
}

}  // namespace qarvel
