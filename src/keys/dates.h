// Dates and times as Japanese offices write them in a table's cells, read
// as one number that sorts them in time order.
//
// A field is read as a date, a date with a time of day, or a time of day
// alone, in one of these forms, in ASCII, UTF-8 or Shift_JIS, each
// character on its own. Each full-width form of an ASCII character stands
// for that character, and the minus sign − for - (chars/japanese.h): the
// digits, separators, letters, parentheses and signs below may be written
// in full width, mixed with ASCII ones at will:
//
//   2024/4/1  2024-04-01  2024.4.1  2024年4月1日  (year of four digits)
//   令和6年4月1日  令和元年5月1日  R6.4.1  h31/4/30  (eras Meiji to Reiwa,
//       by name or letter; a date outside its era's span is unreadable)
//
// or as a year and a month alone, which read as the first of the month and
// take nothing after them:
//
//   2024年4月  2024/4  2024-04  令和6年4月  R6.4  R6/4  (not 2024.4, a number;
//       a month of an era where any of its days lies in the era)
//
// A date may be followed by a weekday in parentheses, `(月)`, `（月）` or
// `(Mon)`, which is not checked, and then, after blanks, by a time:
//
//   9:05  09:05:30  9:05:30.25  午後9:05  9:05 PM  9時5分  午前9時5分30秒  15時  午後3時
//
// or by `T` and a 24-hour time where the date is written 2024-04-01. A time
// written with a date may end in `Z` or a UTC offset (+09:00, +0900, +09,
// -05:00). Blanks (C's white space: space, TAB, LF, VT, FF, CR; and
// U+3000) may stand before and after it all.
#ifndef QARVEL_KEYS_DATES_H_
#define QARVEL_KEYS_DATES_H_

#include <cstdint>

namespace qarvel {

// Microseconds in a day.
constexpr int64_t kMicrosPerDay = 86'400'000'000;

// Reads `text` (NUL-terminated, at most 999 bytes, Shift_JIS or UTF-8 or
// ASCII) as a date, a date and time, or a time of day. True with *value set
// when the whole text (blanks before and after allowed) is one readable
// form; false, *value untouched, otherwise.
//
// The value is in microseconds: the date's day number (0001-01-01 is day 1,
// in the proleptic Gregorian calendar) times kMicrosPerDay, plus the time
// of day, less the UTC offset where one is written. A time alone is on day
// 0, before every date (only an offset on 0001-01-01 can bring a date as
// low). Fraction digits past the sixth are dropped.
bool readDateTime(const char* text, int64_t* value);

}  // namespace qarvel

#endif  // QARVEL_KEYS_DATES_H_
