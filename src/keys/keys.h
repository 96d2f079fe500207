// The title line, the sort keys and the helpers that read them.
#ifndef QARVEL_KEYS_KEYS_H_
#define QARVEL_KEYS_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reading/quoting.h"
#include "reading/text_input.h"
#include "status/status.h"

namespace qarvel {

// What a key's values are, from its type letter.
enum class KeyType {
  TEXT,     // s: the field's text, compared as unsigned bytes
  INTEGER,  // l: a signed 32-bit integer
  REAL,     // d: a 64-bit IEEE 754 double
  DATE,     // t: a date, a date and time, or a time of day
  JAPANESE, // j: the field's text in the Japanese order (collation/japanese_order.h)
};

// One parsed key argument.
struct SortKey {
  int32_t fieldNumber;  // the key's field in the title line, from 1
  KeyType type;
  bool descending;      // order letter d; u is ascending
};

// The keys of a run, in argument order: entry 0 is the primary key, later
// entries break ties in table order.
class KeyTable {
 public:
  static constexpr int32_t kMaxKeys = 10;

  int32_t keyCount() const { return count_; }
  const SortKey& operator[](int32_t k) const { return keys_[k]; }
  const SortKey* begin() const { return keys_; }
  const SortKey* end() const { return keys_ + count_; }

  // Appends `key`. False, with the table unchanged, when it is full.
  bool add(const SortKey& key) {
    if (count_ == kMaxKeys) return false;
    keys_[count_++] = key;
    return true;
  }

 private:
  SortKey keys_[kMaxKeys] = {};
  int32_t count_ = 0;
};

// Removes every trailing CR and LF byte of `text` in place.
void stripLineEnd(char* text);

// The same for the first `length` bytes of `text`, whose length is known:
// writes a NUL over each byte it removes and returns the length left.
size_t stripLineEnd(char* text, size_t length);

// Why the title line could not be had.
enum class TitleFault {
  NONE,
  NO_DATA,          // the input holds no data (empty, or 0x1A first)
  EMPTY,            // the first line is empty
  STARTS_WITH_NUL,  // the first line starts with a NUL byte: text in an
                    // encoding these rules cannot read (UTF-16 without its
                    // mark, UTF-32)
  NO_LINE_END,      // no LF in the input, its lines ended by CR alone (old
                    // Mac files): one title line and no data
  READ_FAILED,      // the input cannot be read
};

// Reads the first record of `in` whole into `title`, cut to its text (see
// LineBuffer::cutToText). Returns 0; ERR_TITLE_LINE when the read yields
// nothing, the text is empty, the input has no LF but CR bytes between its
// lines, or the input cannot be read, with the reason in `*fault` where
// given; ERR_LOAD_MEMORY when the record does not fit in memory.
Status readTitleLine(TextInput& in, LineBuffer* title, TitleFault* fault = nullptr);

// The names of a title line's fields, as keys name them: each field's
// text, cut to its first kFieldTextMax bytes.
class TitleFields {
 public:
  TitleFields() = default;

  // The fields of `title`, a tab-separated line without quoted fields
  // (NUL-terminated), as the field operations split it.
  TitleFields(const char* title);  // NOLINT(google-explicit-constructor): a plain title is one

  // Takes the fields of `title` (a title record's text) as `dialect`
  // splits them, a quoted name without its quotes. Where the title is
  // tab-separated and `quoted` is false (no field of it is quoted), the
  // field operations split it. False when the memory cannot be had.
  bool read(const LineBuffer& title, const Dialect& dialect);

  size_t size() const { return names_.size(); }
  const std::string& operator[](size_t i) const { return names_[i]; }

 private:
  void readPlain(const char* title);

  std::vector<std::string> names_;
};

// The type and order letters that start a key argument, and where its
// field name starts. Each letter is ASCII, in either case, or its
// full-width form (ｔ, Ｕ) in UTF-8 or Shift_JIS, as a Japanese input method
// gives it: no other reading of such a letter is possible.
struct KeyLetters {
  KeyType type = KeyType::TEXT;
  bool descending = false;
  size_t nameStart = 0;  // the letters' length in bytes
};

// Reads the letters of `argument` into `*letters`. Returns 0, or
// ERR_KEY_FORMAT where one is no type or order letter, with the byte index
// in `argument` of the one at fault (its length where the argument ends
// before it) in `*badLetter` where given.
Status readKeyLetters(std::string_view argument, KeyLetters* letters,
                      size_t* badLetter = nullptr);

// The column `name` gives by its position, as spreadsheets count them:
// "#3" is the third, from 1; blanks around it aside. None where the name is
// not '#' and ASCII digits; a number past 4294967295 gives that number.
std::optional<uint32_t> columnNumberOf(std::string_view name);

// `name` without its blanks and line breaks: ASCII blanks and tabs, the
// ideographic space (U+3000 in UTF-8, 81 40 in Shift_JIS), CR and LF. A
// name may be UTF-8 or Shift_JIS.
std::string withoutBlanks(std::string_view name);

// The number of the field of `title` that the name `name` names, from 1,
// or 0 for none. `otherName` is the same name in other bytes (such as its
// UTF-8 form), where there is one. The first field found wins, looked for
// in this order:
//  1. a field equal to `name`;
//  2. a field equal to `otherName`;
//  3. where the title line starts with the UTF-8 byte-order mark, the first
//     field without those three bytes, against each name as above;
//  4. a field equal to a name but for blanks at either end of each, and
//     but for the field's line breaks (a heading of two lines in its
//     cell): each run of them, with the blanks beside it, matches a run of
//     blanks in the name, or none ("入社年月日" and "入社 年月日" both name
//     "入社<LF>年月日"). Never for a name of blanks alone;
//  5. "#n" (columnNumberOf): field n, where the title has n fields.
// So a heading that is literally "#2" is named by "#2", not field 2.
int32_t fieldNamed(const TitleFields& title, std::string_view name,
                   std::optional<std::string_view> otherName = std::nullopt);

// Resolves key argument `argument` (type letter, order letter, field name:
// readKeyLetters) against the fields of `title` (fieldNamed) and appends it
// to `keys`. Returns 0, ERR_KEY_COUNT when `keys` is full, ERR_KEY_FORMAT
// for a bad letter (its index in `argument` in `*badLetter` where given),
// or ERR_KEY_FIELD when the name names no field. `otherForm` is the same
// argument in other bytes (such as its UTF-8 form; null for none). A
// failure leaves `keys` untouched.
Status parseSortKey(const char* argument, const TitleFields& title, KeyTable* keys,
                    const char* otherForm = nullptr, size_t* badLetter = nullptr);

}  // namespace qarvel

#endif  // QARVEL_KEYS_KEYS_H_
