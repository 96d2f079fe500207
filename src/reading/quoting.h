// Fields as spreadsheets write them: separated by TAB, or by a comma in a
// .csv file, and quoted where a cell holds a separator, a line break or a
// quote.
//
// A field that begins with `"` (after the UTF-8 byte-order mark, where a
// record starts with one) is quoted when it is well formed: inside it
// `""` is one quote, and every other byte, the separator and LF among
// them, is the field's; the quote closes at a `"` that is followed by the
// separator, a line end or the end of the text (a NUL ends a record's
// text: see TextInput::readRecord). A field that begins with
// `"` but meets a lone `"` first (one followed by anything else), or no
// closing quote at all, is plain text up to the next separator or line
// end, as is every field that does not begin with `"`.
//
// A record is a line, unless one of its fields is quoted and holds a line
// end: then the record goes on to the line where that field closes.
#ifndef QARVEL_READING_QUOTING_H_
#define QARVEL_READING_QUOTING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reading/byte_search.h"

namespace qarvel {

// How an input's records split into fields.
struct Dialect {
  char separator = '\t';
  bool quoting = true;  // well-formed quoted fields are read as such
};

// The dialect of the input at `path`: comma-separated where its name ends
// in ".csv" in any case, else tab-separated; quoting as given.
Dialect dialectOf(std::string_view path, bool quoting);

// Reads QARVEL_QUOTING's value: "on" or "off", in any case. Unset is on.
// False for anything else.
bool parseQuotingSetting(const std::optional<std::string>& setting, bool* quoting);

// The UTF-8 byte-order mark: where a record starts with it, its first
// field is looked at after it for a quote.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How a quoted field's content ends; see scanQuoted.
enum class QuoteEnd { CLOSED, LONE, OPEN };

// What the quoted content from `p` up to `end` gives: CLOSED at a closing
// quote, LONE at a lone quote, OPEN where the content runs on past `end`.
// `end` is the end of the data when `atDataEnd`: a `"` just before it
// closes, as one before a NUL does. Else the text before `end` ends with a
// line end. Sets `*at` to
// the quote that closes or is lone. Bytes up to `readable` (at least
// `end`) may be read while looking.
inline QuoteEnd scanQuoted(const char* p, const char* end, char separator, bool atDataEnd,
                           const char** at, const char* readable) {
  while (const char* quote = findAny(p, static_cast<size_t>(end - p), readable, '"')) {
    *at = quote;
    if (quote + 1 == end) return atDataEnd ? QuoteEnd::CLOSED : QuoteEnd::OPEN;
    const char next = quote[1];
    if (next != '"') {
      // A NUL ends a record's text, as the end of the data does.
      return next == separator || next == '\n' || next == '\0' ? QuoteEnd::CLOSED
                                                                : QuoteEnd::LONE;
    }
    p = quote + 2;  // `""`: one quote, inside the field
  }
  return QuoteEnd::OPEN;
}

inline QuoteEnd scanQuoted(const char* p, const char* end, char separator, bool atDataEnd,
                           const char** at) {
  return scanQuoted(p, end, separator, atDataEnd, at, end);
}

// The end of the plain field that starts at `p`: its separator, or `end`.
// Bytes up to `readable` (at least `end`) may be read while looking.
inline const char* plainFieldEnd(const char* p, const char* end, char separator,
                                 const char* readable) {
  const char* stop = findAny(p, static_cast<size_t>(end - p), readable, separator);
  return stop != nullptr ? stop : end;
}

inline const char* plainFieldEnd(const char* p, const char* end, char separator) {
  return plainFieldEnd(p, end, separator, end);
}

// One field of a record as splitFields finds it.
struct Field {
  std::string_view raw;  // its bytes, quotes and all
  bool quoted;           // well formed and quoted: raw ends with its closing `"`
  size_t lead;           // bytes of raw before its opening quote: a record's mark
};

// Calls `visit(number, field)` for each field of `record` (a record's text,
// without its final line end), numbered from 1, as far as field `last`,
// the record's end, or until `visit` returns false.
template <class Visit>
void splitFields(std::string_view record, const Dialect& dialect, int32_t last, Visit visit);

// Where a field of a record ends, at its separator or the record's end,
// and whether it is quoted.
struct FieldEnd {
  size_t end;
  bool quoted;
};

// Sets `*field` to field `number` (from 1) of `record`, whose fields end
// where the `count` entries of `ends` say. False where it has fewer.
bool fieldAt(std::string_view record, const FieldEnd* ends, size_t count, int32_t number,
             Field* field);

// The text a field stands for: a quoted field without its quotes, each
// `""` one `"`; a plain field as it is. Writes at most `room` bytes of it
// to `out` and returns how many it wrote. With `tab`, writes each TAB as
// `tab` instead, and sets `*tabs` to whether it wrote any.
size_t unquote(const Field& field, char* out, size_t room, char tab = '\t',
               bool* tabs = nullptr);

// ---------------------------------------------------------------------------


template <class Visit>
void splitFields(std::string_view record, const Dialect& dialect, int32_t last, Visit visit) {
  const char* p = record.data();
  const char* end = p + record.size();
  const char* start = p;  // where the field's bytes start
  if (record.substr(0, kByteOrderMark.size()) == kByteOrderMark) p += kByteOrderMark.size();
  for (int32_t number = 1; number <= last; ++number) {
    const char* fieldEnd = nullptr;
    if (dialect.quoting && p < end && *p == '"') {
      const char* close;
      if (scanQuoted(p + 1, end, dialect.separator, true, &close) == QuoteEnd::CLOSED) {
        fieldEnd = close + 1;
      }
    }
    const bool quoted = fieldEnd != nullptr;
    if (!quoted) fieldEnd = plainFieldEnd(p, end, dialect.separator);
    const Field field{{start, static_cast<size_t>(fieldEnd - start)}, quoted,
                      quoted ? static_cast<size_t>(p - start) : 0};
    if (!visit(number, field)) return;
    if (fieldEnd == end) return;
    p = start = fieldEnd + 1;
  }
}

}  // namespace qarvel

#endif  // QARVEL_READING_QUOTING_H_
