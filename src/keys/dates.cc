#include "keys/dates.h"

#include <cstdint>

#include "chars/japanese.h"
#include "texts/texts.h"

namespace qarvel {
namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int32_t kFractionDigits = 6;  // microseconds

// ---------------------------------------------------------------------------
// The calendar.

constexpr bool isLeapYear(int32_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Whether `year`-`month`-`day` is a date of the proleptic Gregorian
// calendar, with a year from 1 to 9999.
constexpr bool isValidDate(int32_t year, int32_t month, int32_t day) {
  constexpr int8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  return day <= kMonthDays[month - 1] || (month == 2 && day == 29 && isLeapYear(year));
}

// The day number of a valid date: 0001-01-01 is day 1. The years are
// counted from March, which puts the leap day at the end of each year,
// and then in 400-year cycles of 146097 days each.
constexpr int32_t dayNumber(int32_t year, int32_t month, int32_t day) {
  const int32_t marchYear = month > 2 ? year : year - 1;  // 0 or more
  const int32_t cycle = marchYear / 400;
  const int32_t yearOfCycle = marchYear - cycle * 400;
  const int32_t monthFromMarch = month > 2 ? month - 3 : month + 9;
  const int32_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
  const int32_t dayOfCycle = yearOfCycle * 365 + yearOfCycle / 4 - yearOfCycle / 100 + dayOfYear;
  // Day 0 of the count is 0000-03-01, 306 days before 0001-01-01.
  return cycle * 146097 + dayOfCycle - 305;
}

static_assert(dayNumber(1, 1, 1) == 1);
static_assert(dayNumber(1970, 1, 1) == 719163);

// ---------------------------------------------------------------------------
// The characters.

// A character, or a word, beyond ASCII and its full-width forms: its bytes
// in UTF-8 and in Shift_JIS, from the texts' table.
using Glyph = texts::Text;

// 日月火水木金土, Sunday first.
constexpr Glyph kWeekdays[] = {
    texts::kDateSunday,   texts::kDateMonday, texts::kDateTuesday,  texts::kDateWednesday,
    texts::kDateThursday, texts::kDateFriday, texts::kDateSaturday,
};

constexpr const char* kEnglishWeekdays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

// A Japanese era: its name, its letter, and its span of days.
struct Era {
  Glyph name;
  char letter;        // lower case
  int32_t firstYear;  // the Gregorian year of its year 1
  int32_t firstDay;   // day numbers, inclusive
  int32_t lastDay;
};

constexpr Era kEras[] = {
    {texts::kEraMeiji, 'm', 1868, dayNumber(1868, 1, 1), dayNumber(1912, 7, 29)},
    {texts::kEraTaisho, 't', 1912, dayNumber(1912, 7, 30), dayNumber(1926, 12, 24)},
    {texts::kEraShowa, 's', 1926, dayNumber(1926, 12, 25), dayNumber(1989, 1, 7)},
    {texts::kEraHeisei, 'h', 1989, dayNumber(1989, 1, 8), dayNumber(2019, 4, 30)},
    {texts::kEraReiwa, 'r', 2019, dayNumber(2019, 5, 1), INT32_MAX},
};

// A cursor over a NUL-terminated text that takes it a whole character at a
// time, left to right: a byte inside a Shift_JIS character (which may lie
// in the ASCII range) is never taken for one. Each character is read on
// its own, in ASCII, UTF-8 or Shift_JIS, and one that stands for an ASCII
// character (chars/japanese.h: ２, ／, Ｒ, the ideographic space) is taken
// as that character.
//
// Each of its take functions takes what it names and returns true, or
// takes nothing and returns false. (The functions below that read a whole
// form may have taken part of it when they fail; where the text may yet be
// another form, their caller starts that from a copy.)
class Scanner {
 public:
  explicit Scanner(const char* text) : p_(reinterpret_cast<const unsigned char*>(text)) {}

  bool atEnd() const { return *p_ == '\0'; }

  // The ASCII character `c`, or a character that stands for it.
  bool take(char c) {
    const chars::Narrow next = peek();
    if (next.length == 0 || next.ascii != c) return false;
    p_ += next.length;
    return true;
  }

  // The ASCII letter `lower` in either case, or a character that stands
  // for it.
  bool takeLetter(char lower) {
    const chars::Narrow next = peek();
    if (next.length == 0 || (next.ascii | 0x20) != lower) return false;
    p_ += next.length;
    return true;
  }

  // `glyph`, in UTF-8 or Shift_JIS.
  bool take(const Glyph& glyph) {
    if (*p_ < 0x80) return false;  // where most texts are: every glyph starts beyond ASCII
    return takeBytes(glyph.utf8) || takeBytes(glyph.shiftJis);
  }

  // A date's separator, / - or ., returned as ASCII; 0 for none.
  char takeDateSeparator() {
    constexpr char kDateSeparators[] = {'/', '-', '.'};
    for (const char c : kDateSeparators) {
      if (take(c)) return c;
    }
    return 0;
  }

  // One digit: its value, or -1 for none.
  int32_t takeDigit() {
    const chars::Narrow next = peek();
    if (next.length == 0 || next.ascii < '0' || next.ascii > '9') return -1;
    p_ += next.length;
    return next.ascii - '0';
  }

  // A number of `fewest` to `most` digits; digits past `most` are left in
  // the text, where they stop what is read next.
  bool takeNumber(int32_t fewest, int32_t most, int32_t* number) {
    const Scanner start = *this;
    int32_t n = 0;
    int32_t count = 0;
    while (count < most) {
      const int32_t digit = takeDigit();
      if (digit < 0) break;
      n = n * 10 + digit;
      ++count;
    }
    if (count < fewest) {
      *this = start;
      return false;
    }
    *number = n;
    return true;
  }

  // Any number of blanks (chars::isAsciiBlank, U+3000). Whether there
  // were any.
  bool skipBlanks() {
    const unsigned char* start = p_;
    for (chars::Narrow next = peek(); next.length > 0 && chars::isAsciiBlank(next.ascii);
         next = peek()) {
      p_ += next.length;
    }
    return p_ != start;
  }

 private:
  // The character at the cursor as ASCII: an ASCII byte as it is, or the
  // ASCII character that the character there stands for; length 0 at the
  // end and where the character stands for none.
  chars::Narrow peek() const {
    if (*p_ == '\0') return {0, 0};
    if (*p_ < 0x80) return {static_cast<char>(*p_), 1};
    // No character that stands for an ASCII one is longer than 3 bytes.
    return chars::narrowAt(p_, 3);
  }

  bool takeBytes(const char* bytes) {
    const unsigned char* p = p_;
    // The text's NUL differs from every byte of `bytes`, which ends the
    // loop there at the latest.
    for (; *bytes != '\0'; ++bytes, ++p) {
      if (*p != static_cast<unsigned char>(*bytes)) return false;
    }
    p_ = p;
    return true;
  }

  const unsigned char* p_;
};

// ---------------------------------------------------------------------------
// Dates.

// A date as read.
struct Date {
  int32_t day;     // its day number
  bool hyphenIso;  // written year first with `-`, as 2024-04-01
  bool monthOnly;  // a year and a month, as 2024年4月: the first of the month
};

// The last day of `month` in `year`.
constexpr int32_t lastDayOf(int32_t year, int32_t month) {
  int32_t day = 28;
  while (day < 31 && isValidDate(year, month, day + 1)) ++day;
  return day;
}

// An era's name or letter.
const Era* takeEra(Scanner& s) {
  for (const Era& era : kEras) {
    if (s.take(era.name) || s.takeLetter(era.letter)) return &era;
  }
  return nullptr;
}

// A date: a Gregorian year of four digits or an era's year (1-2 digits,
// or 元 before 年), then the month and the day, after 年 and 月 and with 日
// after them, or after the same separator twice. A date that does not
// exist, or lies outside its era, fails.
//
// Or a year and a month alone, as the year-and-month formats of
// spreadsheets show a date: 2024年4月, 令和6年4月, R6.4, R6/4, 2024/4,
// 2024-04, read as the first of the month. A four-digit year takes / or -
// (2024.4 reads as a number, and is left to be none here); an era's year
// any date separator. A month of an era counts where any of its days lies
// in the era (平成元年1月 is January 1989, as a spreadsheet shows the 31st).
bool takeDate(Scanner& s, Date* date) {
  const Era* era = takeEra(s);
  int32_t year;
  bool firstYear = false;
  if (era == nullptr) {
    if (!s.takeNumber(4, 4, &year)) return false;
  } else if (s.take(texts::kDateFirstYear)) {
    year = 1;
    firstYear = true;
  } else if (!s.takeNumber(1, 2, &year)) {  // year 0 lies before the era, and fails below
    return false;
  }
  int32_t month;
  int32_t day = 1;
  char separator = 0;
  bool monthOnly = false;
  if (s.take(texts::kDateYearMark)) {
    if (!s.takeNumber(1, 2, &month) || !s.take(texts::kDateMonthMark)) return false;
    if (s.takeNumber(1, 2, &day)) {
      if (!s.take(texts::kDateDayMark)) return false;
    } else {
      monthOnly = true;
    }
  } else {
    if (firstYear) return false;
    separator = s.takeDateSeparator();
    if (separator == 0 || !s.takeNumber(1, 2, &month)) return false;
    if (s.take(separator)) {
      if (!s.takeNumber(1, 2, &day)) return false;
    } else if (era == nullptr && separator == '.') {
      return false;
    } else {
      monthOnly = true;
    }
  }
  if (era != nullptr) year += era->firstYear - 1;
  if (!isValidDate(year, month, day)) return false;
  date->day = dayNumber(year, month, day);
  const int32_t lastDay = monthOnly ? dayNumber(year, month, lastDayOf(year, month)) : date->day;
  if (era != nullptr && (lastDay < era->firstDay || date->day > era->lastDay)) return false;
  date->hyphenIso = era == nullptr && separator == '-';
  date->monthOnly = monthOnly;
  return true;
}

// The name of a day of the week: one of 日月火水木金土, or an English
// three-letter name in any case.
bool takeWeekdayName(Scanner& s) {
  for (const Glyph& weekday : kWeekdays) {
    if (s.take(weekday)) return true;
  }
  for (const char* english : kEnglishWeekdays) {
    const Scanner atName = s;
    if (s.takeLetter(english[0]) && s.takeLetter(english[1]) && s.takeLetter(english[2])) {
      return true;
    }
    s = atName;
  }
  return false;
}

// A day of the week in parentheses, ASCII or full width: (月), （月）, (Mon).
bool takeWeekday(Scanner& s) {
  const Scanner start = s;
  if (s.take('(') && takeWeekdayName(s) && s.take(')')) return true;
  s = start;
  return false;
}

// ---------------------------------------------------------------------------
// Times.

// A time of day as read, before it is checked.
struct Clock {
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t micros = 0;
};

// A fraction of a second: one or more digits, of which the first six count.
bool takeFraction(Scanner& s, int32_t* micros) {
  int32_t n = 0;
  int32_t count = 0;
  int32_t digit = s.takeDigit();
  if (digit < 0) return false;
  for (; digit >= 0; digit = s.takeDigit()) {
    if (count < kFractionDigits) {
      n = n * 10 + digit;
      ++count;
    }
  }
  for (; count < kFractionDigits; ++count) n *= 10;
  *micros = n;
  return true;
}

// The rest of a time after its hour and `:`: MM, MM:SS or MM:SS.f.
bool takeMinutesOn(Scanner& s, Clock* clock) {
  if (!s.takeNumber(2, 2, &clock->minute)) return false;
  if (!s.take(':')) return true;
  if (!s.takeNumber(2, 2, &clock->second)) return false;
  return !s.take('.') || takeFraction(s, &clock->micros);
}

// The microseconds into the day of `clock`, where its minutes and seconds
// are 0-59 and its hour 0-`lastHour`; false where they are not.
bool microsOf(const Clock& clock, int32_t lastHour, int64_t* micros) {
  if (clock.hour > lastHour || clock.minute > 59 || clock.second > 59) return false;
  const int32_t seconds = (clock.hour * 60 + clock.minute) * 60 + clock.second;
  *micros = seconds * kMicrosPerSecond + clock.micros;
  return true;
}

// A 24-hour time: H:MM, H:MM:SS or H:MM:SS.f.
bool takeTime24(Scanner& s, int64_t* micros) {
  Clock clock;
  return s.takeNumber(1, 2, &clock.hour) && s.take(':') && takeMinutesOn(s, &clock) &&
         microsOf(clock, 23, micros);
}

enum class Meridiem { NONE, AM, PM };

// AM or PM in any case, after any blanks.
Meridiem takeAmPm(Scanner& s) {
  const Scanner start = s;
  s.skipBlanks();
  Meridiem meridiem = Meridiem::NONE;
  if (s.takeLetter('a')) {
    meridiem = Meridiem::AM;
  } else if (s.takeLetter('p')) {
    meridiem = Meridiem::PM;
  }
  if (meridiem != Meridiem::NONE && s.takeLetter('m')) return meridiem;
  s = start;
  return Meridiem::NONE;
}

// A time in any of its forms: H:MM, H:MM:SS or H:MM:SS.f, or 9時, 9時5分
// or 9時5分30秒, with 午前 or 午後 before it, or (the first three) AM or PM
// after it, or neither. With either, the hour is 0-12 and 12 is 0 (AM) or
// 12 (PM); else it is 0-23.
bool takeTime(Scanner& s, int64_t* micros) {
  Meridiem meridiem = Meridiem::NONE;
  if (s.take(texts::kDateMorning)) {
    meridiem = Meridiem::AM;
  } else if (s.take(texts::kDateAfternoon)) {
    meridiem = Meridiem::PM;
  }
  if (meridiem != Meridiem::NONE) s.skipBlanks();
  Clock clock;
  if (!s.takeNumber(1, 2, &clock.hour)) return false;
  if (s.take(':')) {
    if (!takeMinutesOn(s, &clock)) return false;
    if (meridiem == Meridiem::NONE) meridiem = takeAmPm(s);
  } else if (s.take(texts::kDateHourMark)) {
    // The hour alone (15時, 午後3時), or its minutes and seconds after it.
    if (s.takeNumber(1, 2, &clock.minute)) {
      if (!s.take(texts::kDateMinuteMark)) return false;
      if (s.takeNumber(1, 2, &clock.second) && !s.take(texts::kDateSecondMark)) return false;
    }
  } else {
    return false;
  }
  if (meridiem == Meridiem::NONE) return microsOf(clock, 23, micros);
  if (clock.hour > 12) return false;
  clock.hour = clock.hour % 12 + (meridiem == Meridiem::PM ? 12 : 0);
  return microsOf(clock, 23, micros);
}

// A UTC offset after a time, where the text has one: Z or z, or + or -
// then hours (00-23) and, as :MM or MM, minutes (00-59). Sets *micros to
// it, 0 where there is none. False where one starts but is not whole.
bool takeOffset(Scanner& s, int64_t* micros) {
  *micros = 0;
  if (s.takeLetter('z')) return true;
  int32_t sign;
  if (s.take('+')) {
    sign = 1;
  } else if (s.take('-')) {
    sign = -1;
  } else {
    return true;
  }
  Clock clock;
  if (!s.takeNumber(2, 2, &clock.hour)) return false;
  if (s.take(':')) {
    if (!s.takeNumber(2, 2, &clock.minute)) return false;
  } else {
    s.takeNumber(2, 2, &clock.minute);  // +0900, or none as in +09
  }
  if (!microsOf(clock, 23, micros)) return false;
  *micros *= sign;
  return true;
}

// ---------------------------------------------------------------------------
// Whole texts.

// The commonest forms, as spreadsheets and databases write them: 2024/4/1
// in ASCII digits (or with `-` or `.` for `/`), alone or with a time, as
// 2024/4/1 9:05, 2024/04/01 09:05:30 or 2024-04-01T09:05:30, with no blanks
// around. False for every other text, which is left to the full reading,
// and for an impossible date or time, which that reading fails again.
bool readCommonForm(const char* text, int64_t* value) {
  const char* p = text;
  const auto digitAt = [&p](int32_t i) { return static_cast<unsigned char>(p[i] - '0') <= 9; };
  // 1 or 2 digits.
  const auto takeNumber12 = [&p, &digitAt](int32_t* n) {
    if (!digitAt(0)) return false;
    *n = *p++ - '0';
    if (digitAt(0)) *n = *n * 10 + (*p++ - '0');
    return true;
  };
  // 2 digits.
  const auto takeNumber2 = [&p, &digitAt](int32_t* n) {
    if (!digitAt(0) || !digitAt(1)) return false;
    *n = (p[0] - '0') * 10 + (p[1] - '0');
    p += 2;
    return true;
  };
  int32_t century;
  int32_t yearOfCentury;
  if (!takeNumber2(&century) || !takeNumber2(&yearOfCentury)) return false;
  const char separator = *p;
  if (separator != '/' && separator != '-' && separator != '.') return false;
  ++p;
  int32_t month;
  int32_t day;
  if (!takeNumber12(&month) || *p != separator) return false;
  ++p;
  if (!takeNumber12(&day)) return false;
  Clock clock;
  if (*p == ' ' || (*p == 'T' && separator == '-')) {
    ++p;
    if (!takeNumber12(&clock.hour) || *p != ':') return false;
    ++p;
    if (!takeNumber2(&clock.minute)) return false;
    if (*p == ':') {
      ++p;
      if (!takeNumber2(&clock.second)) return false;
    }
  }
  const int32_t year = century * 100 + yearOfCentury;
  int64_t micros;
  if (*p != '\0' || !isValidDate(year, month, day) || !microsOf(clock, 23, &micros)) return false;
  *value = dayNumber(year, month, day) * kMicrosPerDay + micros;
  return true;
}

// Every form, left to right in one pass; a text that does not begin with a
// date is read again from its start as a time alone.
bool readAnyForm(const char* text, int64_t* value) {
  Scanner s(text);
  s.skipBlanks();
  const Scanner start = s;
  Date date = {0, false, false};
  int64_t micros = 0;
  int64_t offset = 0;
  if (takeDate(s, &date)) {
    // A year and a month stand alone: no weekday or time follows them.
    const bool weekday = !date.monthOnly && takeWeekday(s);
    if (date.monthOnly) {
    } else if (date.hyphenIso && !weekday && s.take('T')) {
      if (!takeTime24(s, &micros) || !takeOffset(s, &offset)) return false;
    } else if (s.skipBlanks() && !s.atEnd()) {
      if (!takeTime(s, &micros) || !takeOffset(s, &offset)) return false;
    }
  } else {
    s = start;
    date.day = 0;
    if (!takeTime(s, &micros)) return false;
  }
  s.skipBlanks();
  if (!s.atEnd()) return false;
  *value = date.day * kMicrosPerDay + micros - offset;
  return true;
}

}  // namespace

bool readDateTime(const char* text, int64_t* value) {
  return readCommonForm(text, value) || readAnyForm(text, value);
}

}  // namespace qarvel
