// The data lines with their key values, for loading: reading a line and
// taking its values overlap, on two threads. The field operations run on
// the calling thread alone, as an outside field-access library may only
// be called from one; the lines are read, and handed on, on a second.
#ifndef QARVEL_RECORDS_KEYED_LINES_H_
#define QARVEL_RECORDS_KEYED_LINES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "keys/keys.h"
#include "platform/large_table.h"
#include "progress/progress.h"
#include "reading/text_input.h"
#include "records/key_types.h"
#include "status/status.h"

namespace qarvel {

// What loading saw of the fields of a run's keys: for each key whether
// any record's field gave it a value (a text key's always does; a number
// or date key's where the field holds a number or date), and the first
// field that gave none and is not blank. Noting what a record gave costs
// an OR; a field is looked at again only while its key has read nothing
// and no such field has been seen.
class KeyReadings {
 public:
  // The most bytes kept of a field that gave no value.
  static constexpr size_t kFieldKept = 200;

  // Whether any record was noted.
  bool sawRecords() const { return sawRecords_; }

  // Whether key `k` read a value from some record.
  bool readAny(int32_t k) const { return (read_ >> k & 1) != 0; }

  // The first field of key `k` that gave no value and is not blank, its
  // first kFieldKept bytes (a character may be cut at the end); empty
  // where there was none.
  std::string_view unreadField(int32_t k) const { return unread_[k]; }

  // Notes a record: bit k of `got` set where key k read a value from it.
  void noteRecord(uint32_t got) {
    read_ |= got;
    sawRecords_ = true;
  }

  // The keys, as bits, that still want a field that gave no value: those
  // that have read nothing and kept no such field.
  uint32_t wanting() const { return ~(read_ | kept_); }

  // Keeps `field`, which gave key `k` no value, where it is not blank and
  // the key wants one.
  void noteUnread(int32_t k, std::string_view field);

  // Takes in what `later` saw of the records that follow these (loading
  // on more than one thread): a value read by either counts, and the
  // first field kept, in input order.
  void merge(const KeyReadings& later);

 private:
  uint32_t read_ = 0;  // bit k: key k read a value
  uint32_t kept_ = 0;  // bit k: unread_[k] holds a field
  bool sawRecords_ = false;
  std::string unread_[KeyTable::kMaxKeys];
};

// Takes the values of `keys` from `line` (a tab-separated data line
// without quoted fields, NUL-terminated, its text in `encoding`) into
// `values` (room for kMaxKeyValuesBytes) and returns the number of bytes
// they take: the field operations read each field of the line. A text key
// holds the first 999 bytes of its field. Notes what the line's fields
// gave in `readings`, where given.
size_t takeKeyValues(const KeyTable& keys, TextEncoding encoding, const char* line,
                     unsigned char* values, KeyReadings* readings = nullptr);

// Whether the field operations take `record`'s values from the record
// whole: a tab-separated record with no quoted field (`quoted` false).
// Any other record is split here first (splitKeyFields).
inline bool takenWhole(const Dialect& dialect, bool quoted) {
  return dialect.separator == '\t' && !quoted;
}

// Room for a field's text while its value is taken; grows as it must.
class FieldScratch {
 public:
  FieldScratch() = default;
  ~FieldScratch();
  FieldScratch(const FieldScratch&) = delete;
  FieldScratch& operator=(const FieldScratch&) = delete;

  // Room for `n` bytes, or null when the memory cannot be had.
  char* room(size_t n);

 private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
};

// Takes the values of `keys` from `record` (a record's text), whose fields
// end where the `count` entries of `ends` say, into `values`, as
// takeKeyValues does (its text in `encoding`), and sets `*size` to the
// bytes they take. A number
// or date key's field is handed to the field operations alone, as a line
// of one field, its text unquoted, each TAB in it (which the operations
// take for a field's end) made a blank, which reads the same number. A
// text or Japanese key takes the unquoted text's first 999 bytes here,
// TABs and all: what the text operation gives for such a line, where it
// holds no TAB.
// Notes what the fields gave in `readings`, where given. Returns 0, or
// ERR_LOAD_MEMORY when `scratch` cannot grow.
Status takeFieldValues(const KeyTable& keys, TextEncoding encoding, std::string_view record,
                       const FieldEnd* ends, size_t count, FieldScratch& scratch,
                       unsigned char* values, size_t* size, KeyReadings* readings = nullptr);

// A data record whose text is not empty, and its key values.
struct KeyedLine {
  uint64_t offset;              // of the record's first byte in the input
  std::string_view text;        // the record's text (a NUL follows it)
  const unsigned char* values;  // the values of the keys, as takeKeyValues lays them out
  size_t valueSize;
  bool spansLines;              // the text holds a line end, inside a quoted field
};

// What becomes of each keyed line: 0 to go on, or the status that ends
// the reading.
using KeyedLineSink = std::function<Status(const KeyedLine&)>;

// The most memory readKeyedLines's batches hold at once, besides the one
// long line a batch may hold: every batch at its fullest.
uint64_t batchesRoom();

// Reads every record left in `in` (which stands just after the title
// record), takes the values of `keys` from each whose text is not empty
// (its text read in `encoding`, the input's), and hands the line and its
// values to `sink`, in input order. Returns 0; the
// first status `sink` returned; ERR_READ on a read error;
// ERR_LOAD_MEMORY when memory for a line or its values cannot be had.
//
// The field operations are called on the calling thread only. Reading
// `in` and calling `sink` happen on a second thread, a few thousand lines
// ahead and behind, where one can be had; else here, line by line. Reports
// how far it is to `progress`, on the calling thread. Notes what each
// key's fields gave in `readings`, where given.
Status readKeyedLines(TextInput& in, const KeyTable& keys, TextEncoding encoding,
                      Progress& progress, const KeyedLineSink& sink,
                      KeyReadings* readings = nullptr);

}  // namespace qarvel

#endif  // QARVEL_RECORDS_KEYED_LINES_H_
