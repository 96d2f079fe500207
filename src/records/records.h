// The records: one per non-empty data line, in input order. A record's
// sort entry (sort_entry.h) holds where its line lies and its leading key
// bytes; where those bytes do not hold every key, the record's key values
// are kept as well, for the sort to break ties with.
#ifndef QARVEL_RECORDS_RECORDS_H_
#define QARVEL_RECORDS_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keys/keys.h"
#include "platform/large_table.h"
#include "reading/text_input.h"
#include "progress/progress.h"
#include "records/key_types.h"
#include "records/keyed_lines.h"
#include "records/sort_entry.h"
#include "status/status.h"

namespace qarvel {

// The key values of the records whose sort entry does not hold them all,
// each taking only the bytes it needs.
class KeptValues {
 public:
  // Keeps `size` bytes of `values` and sets `*index` to where they are.
  // False when the memory cannot be had or 2^32 - 1 values are kept.
  bool keep(const unsigned char* values, size_t size, uint32_t* index);

  // The values kept at `index`.
  KeyValues operator[](uint32_t index) const { return {bytes_.data() + starts_[index]}; }

  // Ask the processor to fetch where the values at `index` lie, and then
  // (once that has come) the values, ahead of operator[].
  void prefetchStart(uint32_t index) const { __builtin_prefetch(&starts_[index]); }
  void prefetchValues(uint32_t index) const {
    __builtin_prefetch(bytes_.data() + starts_[index]);
  }

  // The memory the values take.
  size_t memoryBytes() const { return starts_.size() * sizeof(uint64_t) + bytes_.size(); }

  // Forgets every value kept.
  void clear() {
    starts_.clear();
    bytes_.clear();
  }

 private:
  LargeTable<uint64_t> starts_;  // values i start at bytes_[starts_[i]]
  LargeTable<unsigned char> bytes_;
};

// The records of a run: their sort entries, in input order until sorted,
// and the values kept for those whose entry does not hold every key.
class RecordTable {
 public:
  // Makes room for `count` records in all, so that adding that many takes
  // no more memory for entries. False when the memory cannot be had.
  bool reserve(size_t count) { return entries_.reserve(count); }

  // The records there is room for.
  size_t capacity() const { return entries_.capacity(); }

  // Makes room for `count` records in all, growing as adding does. False
  // when the memory cannot be had.
  bool grow(size_t count) { return entries_.grow(count); }

  // Adds the record at `source`, whose key values for `keys` are the
  // `size` bytes at `values`, and which holds a line end inside a quoted
  // field where `spansLines`. False when the memory cannot be had, or the
  // table holds 2^32 - 1 records.
  bool add(uint64_t source, const unsigned char* values, size_t size, const KeyTable& keys,
           bool spansLines = false);

  size_t recordCount() const { return entries_.size(); }

  // The memory the records take: their entries and kept values.
  size_t memoryBytes() const {
    return entries_.size() * sizeof(SortEntry) + kept_.memoryBytes();
  }

  SortEntry* entries() { return entries_.data(); }
  const SortEntry* entries() const { return entries_.data(); }
  const KeptValues& kept() const { return kept_; }

  // Forgets every record.
  void clear() {
    entries_.clear();
    kept_.clear();
  }

 private:
  LargeTable<SortEntry> entries_;
  KeptValues kept_;
};

// The most records `bytes`, an input's data, can hold: one per LF byte,
// and one more.
size_t mostRecords(std::string_view bytes);

// Reads every line left in `in` (which stands just after the title line)
// and adds to `records` a record of each line whose text is not empty,
// however long it is, taking the values of `keys` from its text read in
// `encoding` (the input's). Returns 0;
// ERR_READ on a read error; ERR_LOAD_MEMORY when the memory for a
// line or a record cannot be had. Reports how far it is to `progress`.
// Notes what each key's fields gave in `readings`, where given.
Status loadRecords(TextInput& in, const KeyTable& keys, TextEncoding encoding,
                   RecordTable* records, Progress& progress, KeyReadings* readings = nullptr);

}  // namespace qarvel

#endif  // QARVEL_RECORDS_RECORDS_H_
