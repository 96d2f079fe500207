#include "fieldaccess/fieldaccess.h"

#include <fast_float.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "chars/japanese.h"

namespace {

enum : int32_t { FOUND = 0, NO_FIELD = -1, NO_NUMBER = -2 };

// The first byte of field `field` (from 1) of `line`, or null when the
// line has no such field.
const char* fieldStart(const char* line, int32_t field) {
  if (field < 1) return nullptr;
  // Fields are short: a plain walk costs less than a library call per tab.
  const char* p = line;
  for (int32_t i = 1; i < field; ++p) {
    if (static_cast<unsigned char>(*p) <= '\t') {  // TAB or NUL, seldom else
      if (*p == '\t') {
        ++i;
      } else if (*p == '\0') {
        return nullptr;
      }
    }
  }
  return p;
}

// True for the bytes that end a field: TAB and NUL. Both lie below 0x0A,
// so most bytes take one compare.
bool endsField(char c) {
  return static_cast<unsigned char>(c) <= '\t' && (c == '\t' || c == '\0');
}

// The end of the field that starts at `p`: its TAB, or the line's NUL.
const char* fieldEnd(const char* p) {
  while (!endsField(*p)) ++p;
  return p;
}

// White space as the "C" locale's isspace sees it.
bool isSpace(char c) { return qarvel::chars::isAsciiBlank(c); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) {
  return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

const char* skipSpace(const char* p, const char* end) {
  while (p < end && isSpace(*p)) ++p;
  return p;
}

// ---------------------------------------------------------------------------
// The plain reading: C's strtol and strtod.

// Integer magnitudes saturate one past INT32_MAX, which is exactly
// -INT32_MIN.
constexpr long long kLongLimit = 2147483648LL;

long long addDigit(long long magnitude, int digit) {
  magnitude = magnitude * 10 + digit;
  return magnitude > kLongLimit ? kLongLimit : magnitude;
}

// A saturated magnitude with its sign, clamped to 32 bits.
int32_t toLong(bool negative, long long magnitude) {
  if (negative) return static_cast<int32_t>(-magnitude);
  return magnitude == kLongLimit ? std::numeric_limits<int32_t>::max()
                                 : static_cast<int32_t>(magnitude);
}

// A number read from a field: its value, and where its text ends (null
// when the field holds none).
template <typename Value>
struct Reading {
  Value value;
  const char* end;
};

// strtol in base 10 on the field at `p`. The digits end at the first other
// byte, and the field's TAB or NUL is one: the field's end is not needed.
Reading<int32_t> readPlainLong(const char* p) {
  while (*p != '\t' && isSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!isDigit(*p)) return {0, nullptr};
  long long magnitude = 0;
  for (; isDigit(*p); ++p) magnitude = addDigit(magnitude, *p - '0');
  return {toLong(negative, magnitude), p};
}

// The field at p as a double where it is a plain integer, an optional
// minus sign and at most 18 digits, whole up to the field's end: such a
// number converts exactly, or correctly rounded, in one step. Most number
// fields are, and they need neither the field's end nor a parser.
bool readPlainInteger(const char* p, double* value) {
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* digits = p;
  uint64_t magnitude = 0;
  for (; isDigit(*p) && p - digits < 18; ++p) magnitude = magnitude * 10 + (*p - '0');
  if (p == digits || !endsField(*p)) return false;
  const double number = static_cast<double>(magnitude);
  *value = negative ? -number : number;
  return true;
}

// For a hexadecimal number that from_chars found out of range: true when it
// is too large (overflow), false when too small (underflow). Only the sign
// of the number's order of magnitude matters, and that is far from 0 on
// both sides of the double range, so a rough count of digits and exponent
// suffices.
bool isOverflow(const char* p, const char* end) {
  const int kDigitWeight = 4;  // a hex digit is 2^4
  long long magnitude = 0;
  bool nonzero = false;
  for (; p < end && isHexDigit(*p); ++p) {
    if (*p != '0') nonzero = true;
    if (nonzero) magnitude += kDigitWeight;
  }
  if (p < end && *p == '.') {
    for (++p; p < end && isHexDigit(*p); ++p) {
      if (*p != '0') nonzero = true;
      if (!nonzero) magnitude -= kDigitWeight;
    }
  }
  if (!nonzero) return false;
  if (p < end && (*p | 0x20) == 'p') {
    ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    long long exponent = 0;
    for (; p < end && isDigit(*p); ++p) {
      if (exponent < 1000000000) exponent = exponent * 10 + (*p - '0');
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 0;
}

// The end of the hexadecimal digits, point and binary exponent that strtod
// reads from p, or p itself when there are no digits. An exponent counts
// only with a digit after its letter and optional sign.
const char* hexNumberEnd(const char* p, const char* end) {
  const char* q = p;
  bool digits = false;
  for (; q < end && isHexDigit(*q); ++q) digits = true;
  if (q < end && *q == '.') {
    for (++q; q < end && isHexDigit(*q); ++q) digits = true;
  }
  if (!digits) return p;
  if (q < end && (*q | 0x20) == 'p') {
    const char* e = q + 1;
    if (e < end && (*e == '+' || *e == '-')) ++e;
    if (e < end && isDigit(*e)) {
      while (e < end && isDigit(*e)) ++e;
      q = e;
    }
  }
  return q;
}

// Reads the digits of a hexadecimal float after its "0x" from [digits,
// end) as strtod would; from_chars converts them, exact bit work, on just
// the text strtod would take (it reads a sign or "inf" there, and a second
// sign in an exponent). Returns where the number ends, or null.
const char* parseHexDouble(const char* digits, const char* end, double* value) {
  const char* digitsEnd = hexNumberEnd(digits, end);
  if (digitsEnd == digits) {
    *value = 0.0;  // strtod reads the "0" and stops at the x
    return digits - 1;
  }
  double parsed = 0.0;
  auto result = std::from_chars(digits, digitsEnd, parsed, std::chars_format::hex);
  if (result.ec == std::errc()) {
    *value = parsed;
    return digitsEnd;
  }
  if (result.ec == std::errc::result_out_of_range) {
    *value = isOverflow(digits, digitsEnd) ? std::numeric_limits<double>::infinity() : 0.0;
    return digitsEnd;
  }
  return nullptr;
}

// Reads an unsigned number (no sign left in front) from [p, end) as strtod
// would. Stores it in `value` and returns where it ends, or returns null
// when the text holds no number.
//
// Decimal text, inf, infinity and nan go to fast_float, which reads just
// strtod's grammar for them (an exponent only with a digit after at most
// one sign) and gives infinity or a correctly rounded small value out of
// range, as strtod does. It is compiled here with the target's own double
// arithmetic (SSE2 on 32-bit x86 as well), so it rounds correctly
// everywhere; a runtime's precompiled converter built for x87 arithmetic
// can round twice.
const char* parseUnsignedDouble(const char* p, const char* end, double* value) {
  if (p == end || *p == '+' || *p == '-') return nullptr;
  if (end - p >= 2 && p[0] == '0' && (p[1] | 0x20) == 'x') {
    return parseHexDouble(p + 2, end, value);
  }
  double parsed = 0.0;
  auto result = fast_float::from_chars(p, end, parsed, fast_float::chars_format::general);
  if (result.ec != std::errc()) return nullptr;
  *value = parsed;
  return result.ptr;
}

// strtod in the "C" locale on the field [p, end).
Reading<double> readPlainDouble(const char* p, const char* end) {
  p = skipSpace(p, end);
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  double magnitude = 0.0;
  const char* numberEnd = parseUnsignedDouble(p, end, &magnitude);
  if (numberEnd == nullptr) return {0.0, nullptr};
  return {negative ? -magnitude : magnitude, numberEnd};
}

// ---------------------------------------------------------------------------
// The office reading (see fieldaccess.h).

// What a character of an office form is. A character that stands for an
// ASCII one (chars/japanese.h: ０, ｅ, （, U+3000, −) is of that one's kind.
enum class Kind {
  END,       // TAB or NUL: the field ends
  BLANK,     // white space, U+3000 (chars::isAsciiBlank)
  DIGIT,     // 0-9, ０-９
  PLUS,      // + ＋
  MINUS,     // - － −
  POINT,     // . ．
  COMMA,     // , ，
  EXPONENT,  // e E
  CURRENCY,  // ¥ ￥ $, the byte 0x5C
  TRIANGLE,  // ▲ △
  OPEN,      // (
  CLOSE,     // )
  UNIT,      // 円 % ％
  OTHER,     // anything else: no office form goes on past it
};

struct Char {
  Kind kind;
  int length;  // in bytes
  int digit;   // for DIGIT
};

// The kinds of the ASCII characters, by byte.
struct AsciiKinds {
  Kind kinds[128];

  constexpr AsciiKinds() : kinds() {
    for (int c = 0; c < 128; ++c) {
      kinds[c] = qarvel::chars::isAsciiBlank(static_cast<char>(c)) ? Kind::BLANK : Kind::OTHER;
    }
    for (int c = '0'; c <= '9'; ++c) kinds[c] = Kind::DIGIT;
    const struct {
      const char* bytes;  // the characters of one kind
      Kind kind;
    } marks[] = {
        {"\t", Kind::END},        {"+", Kind::PLUS},      {"-", Kind::MINUS},
        {".", Kind::POINT},       {",", Kind::COMMA},     {"eE", Kind::EXPONENT},
        {"$\\", Kind::CURRENCY}, {"(", Kind::OPEN},      {")", Kind::CLOSE},
        {"%", Kind::UNIT},
    };
    for (const auto& mark : marks) {
      for (const char* b = mark.bytes; *b != '\0'; ++b) {
        kinds[static_cast<unsigned char>(*b)] = mark.kind;
      }
    }
    kinds[0] = Kind::END;  // the line's NUL
  }
};

constexpr AsciiKinds kAsciiKinds;

// The character at p when it takes more than one byte, in Shift_JIS or
// UTF-8. It is matched byte by byte from its first, so nothing past the
// line's NUL is read. Kept out of line: most characters are ASCII.
[[gnu::noinline]] Char multibyteChar(const char* p) {
  // A character that stands for an ASCII one (the full-width forms, the
  // ideographic space, the minus sign) is of that one's kind.
  const qarvel::chars::Narrow wide = qarvel::chars::narrowAt(p, 3);
  if (wide.length > 0) {
    const auto ascii = static_cast<unsigned char>(wide.ascii);
    return {kAsciiKinds.kinds[ascii], wide.length, ascii - '0'};
  }
  // The marks that have no ASCII form.
  auto byte = [p](int i) { return static_cast<unsigned char>(p[i]); };
  const unsigned char lead = byte(0);
  if (lead == 0x81) {  // Shift_JIS
    switch (byte(1)) {
      case 0x8F: return {Kind::CURRENCY, 2, 0};  // ￥
      case 0xA2:                                  // △
      case 0xA3: return {Kind::TRIANGLE, 2, 0};  // ▲
    }
  } else if (lead == 0x89) {
    if (byte(1) == 0x7E) return {Kind::UNIT, 2, 0};  // 円 in Shift_JIS
  } else if (lead == 0xC2) {
    if (byte(1) == 0xA5) return {Kind::CURRENCY, 2, 0};  // ¥ in UTF-8
  } else if (lead == 0xE2) {
    if (byte(1) == 0x96 && (byte(2) == 0xB2 || byte(2) == 0xB3)) {
      return {Kind::TRIANGLE, 3, 0};  // ▲ △ in UTF-8
    }
  } else if (lead == 0xE5) {
    if (byte(1) == 0x86 && byte(2) == 0x86) return {Kind::UNIT, 3, 0};  // 円 in UTF-8
  } else if (lead == 0xEF) {
    if (byte(1) == 0xBF && byte(2) == 0xA5) return {Kind::CURRENCY, 3, 0};  // ￥ in UTF-8
  }
  return {Kind::OTHER, 1, 0};
}

// The character at p, in ASCII, Shift_JIS or UTF-8. `digit` is meaningful
// for a DIGIT only. Inlined into every loop that scans a field, where the
// compiler then tests the kind of an ASCII byte directly (five times
// faster on office numbers than a call).
[[gnu::always_inline]] inline Char readChar(const char* p) {
  unsigned char lead = static_cast<unsigned char>(*p);
  if (lead < 0x80) return {kAsciiKinds.kinds[lead], 1, lead - '0'};
  return multibyteChar(p);
}

const char* skipBlanks(const char* p) {
  for (Char c = readChar(p); c.kind == Kind::BLANK; c = readChar(p)) p += c.length;
  return p;
}

// No limit to the digits skipDigits takes.
constexpr int kNoLimit = std::numeric_limits<int>::max();

// The end of the digits from p: p itself when there are none. At most
// `limit` digits are taken, and `count` tells how many.
const char* skipDigits(const char* p, int limit, int* count) {
  *count = 0;
  for (Char c = readChar(p); c.kind == Kind::DIGIT && *count < limit; c = readChar(p)) {
    p += c.length;
    ++*count;
  }
  return p;
}

// The end of the integer part from p: its digits, and its thousands groups
// when they are written right throughout (one to three digits, then each
// comma followed by exactly three digits, and no digit or comma after the
// last group); otherwise the digits before the first comma.
const char* integerEnd(const char* p) {
  int count = 0;
  const char* end = skipDigits(p, kNoLimit, &count);
  if (count < 1 || count > 3 || readChar(end).kind != Kind::COMMA) return end;
  const char* q = end;
  for (Char c = readChar(q); c.kind == Kind::COMMA; c = readChar(q)) {
    // A fourth digit is looked for, so that 1,2345 is no group.
    q = skipDigits(q + c.length, 4, &count);
    if (count != 3) return end;
  }
  return q;
}

// The ASCII character that the character at p stands for in a number's
// text, and its length in bytes: ASCII letters, digits, point, plus and
// minus, as they are or as a character that stands for one (chars/
// japanese.h); 0 for any other character.
char asciiForm(const char* p, int* length) {
  char c = p[0];
  *length = 1;
  if (static_cast<unsigned char>(c) >= 0x80) {
    const qarvel::chars::Narrow wide = qarvel::chars::narrowAt(p, 3);
    c = wide.ascii;
    *length = wide.length;
  }
  const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return letter || isDigit(c) || c == '.' || c == '+' || c == '-' ? c : '\0';
}

// Reads from p a number that the office forms leave to strtod: inf,
// infinity, nan and a hexadecimal float, in ASCII or full-width
// characters. True, with its value and where it ends, when p starts one.
[[gnu::noinline]] bool readSpecialNumber(const char* p, double* value, const char** end) {
  int length = 0;
  const char first = static_cast<char>(asciiForm(p, &length) | 0x20);
  if (first != 'i' && first != 'n' && first != '0') return false;
  // The number in ASCII, and where each of its characters starts.
  char ascii[kFieldTextMax + 1];
  const char* from[kFieldTextMax + 1];
  size_t n = 0;
  for (; n < kFieldTextMax; p += length) {
    const char c = asciiForm(p, &length);
    if (c == '\0') break;
    ascii[n] = c;
    from[n++] = p;
  }
  from[n] = p;
  ascii[n] = '\0';
  const char lead = static_cast<char>(ascii[0] | 0x20);
  const bool hex = ascii[0] == '0' && (ascii[1] | 0x20) == 'x';
  if (!hex && lead != 'i' && lead != 'n') return false;
  const char* numberEnd = parseUnsignedDouble(ascii, ascii + n, value);
  if (numberEnd == nullptr) return false;
  *end = from[numberEnd - ascii];
  return true;
}

// A number in an office form: positions in the field. The integer part
// may hold thousands separators; the exponent starts after its letter.
// A number that only strtod's grammar writes (see readSpecialNumber) has
// its value in `special` and no digits.
struct OfficeNumber {
  bool negative;
  bool isSpecial;
  double special;
  const char* integerBegin;
  const char* integerEnd;
  const char* fractionBegin;  // after the point (fractionEnd without one)
  const char* fractionEnd;
  const char* exponentBegin;  // empty without an exponent
  const char* exponentEnd;
  const char* end;  // where the number ends
};

// Whether a number that ends at p ends its office form: always where no (
// opened it (`open`), else where its closing follows.
bool closes(const char* p, bool open) {
  if (!open) return true;
  p = skipBlanks(p);
  Char c = readChar(p);
  if (c.kind == Kind::UNIT) p = skipBlanks(p + c.length);
  return readChar(p).kind == Kind::CLOSE;
}

// Reads an office form from the field at `p`. True when the field holds
// one, whole up to its number and, after a (, its ). With `specials`, the
// number may also be one of strtod's inf, nan and hexadecimal forms.
bool readOfficeNumber(const char* p, OfficeNumber* number, bool specials) {
  p = skipBlanks(p);
  bool currency = false;
  bool signMark = false;
  bool open = false;
  number->negative = false;
  for (;;) {
    Char c = readChar(p);
    if (c.kind == Kind::CURRENCY && !currency) {
      currency = true;
      p = skipBlanks(p + c.length);
    } else if (signMark) {
      break;
    } else if (c.kind == Kind::PLUS || c.kind == Kind::MINUS) {
      number->negative = c.kind == Kind::MINUS;
      signMark = true;
      p += c.length;
    } else if (c.kind == Kind::TRIANGLE) {
      number->negative = signMark = true;
      p = skipBlanks(p + c.length);
    } else if (c.kind == Kind::OPEN) {
      number->negative = signMark = open = true;
      p += c.length;
    } else {
      break;
    }
  }

  number->isSpecial = specials && readSpecialNumber(p, &number->special, &number->end);
  if (number->isSpecial) {
    number->integerBegin = number->integerEnd = number->fractionBegin = number->fractionEnd =
        number->exponentBegin = number->exponentEnd = p;
    return closes(number->end, open);
  }
  number->integerBegin = p;
  p = integerEnd(p);
  number->integerEnd = number->fractionBegin = number->fractionEnd = p;
  number->exponentBegin = number->exponentEnd = p;
  bool digits = p != number->integerBegin;
  Char c = readChar(p);
  if (c.kind == Kind::POINT) {
    int count = 0;
    number->fractionBegin = p + c.length;
    number->fractionEnd = skipDigits(number->fractionBegin, kNoLimit, &count);
    if (count > 0) digits = true;
    if (digits) p = number->fractionEnd;  // "5." reads 5, "." nothing
    c = readChar(p);
  }
  if (!digits) return false;
  if (c.kind == Kind::EXPONENT) {
    const char* q = p + c.length;
    Char sign = readChar(q);
    if (sign.kind == Kind::PLUS || sign.kind == Kind::MINUS) q += sign.length;
    int count = 0;
    const char* exponentEnd = skipDigits(q, kNoLimit, &count);
    if (count > 0) {
      number->exponentBegin = p + c.length;
      number->exponentEnd = p = exponentEnd;
    }
  }
  number->end = p;
  return closes(p, open);
}

// The integer part of an office number, clamped to 32 bits.
int32_t officeLong(const OfficeNumber& number) {
  long long magnitude = 0;
  for (const char* p = number.integerBegin; p < number.integerEnd;) {
    Char c = readChar(p);
    if (c.kind == Kind::DIGIT) magnitude = addDigit(magnitude, c.digit);
    p += c.length;  // a thousands separator is passed over
  }
  return toLong(number.negative, magnitude);
}

// Significant digits an office number keeps for FieldDouble. Past the
// 767th, a digit only tells whether the value lies above a halfway point
// between two doubles; so a number with more keeps this many and one
// nonzero digit after them when any of the rest is nonzero.
constexpr int kKeptDigits = 800;

// Exponents are kept within this: a number of at most kKeptDigits + 1
// significant digits overflows or underflows far before.
constexpr long long kExponentLimit = 1000000000;

// An office number as a double, correctly rounded.
double officeDouble(const OfficeNumber& number) {
  if (number.isSpecial) return number.negative ? -number.special : number.special;
  // The number is written again as "0.DIGITS" "e" EXPONENT: its
  // significant digits, and where its point stands relative to them.
  char text[2 + kKeptDigits + 1 + 1 + 24 + 1];
  char* out = text;
  *out++ = '0';
  *out++ = '.';
  int kept = 0;
  bool dropped = false;  // a nonzero digit beyond the kept ones
  long long point = 0;   // significant digits of the integer part, or
                         // minus the zeros that start the fraction
  auto addSignificant = [&](int digit) {
    if (kept < kKeptDigits) {
      *out++ = static_cast<char>('0' + digit);
      ++kept;
    } else if (digit != 0) {
      dropped = true;
    }
  };
  for (const char* p = number.integerBegin; p < number.integerEnd;) {
    Char c = readChar(p);
    p += c.length;
    if (c.kind != Kind::DIGIT || (kept == 0 && c.digit == 0)) continue;
    addSignificant(c.digit);
    if (point < kExponentLimit) ++point;
  }
  for (const char* p = number.fractionBegin; p < number.fractionEnd;) {
    Char c = readChar(p);
    p += c.length;
    if (kept == 0 && c.digit == 0) {
      if (point > -kExponentLimit) --point;
      continue;
    }
    addSignificant(c.digit);
  }
  if (kept == 0) return number.negative ? -0.0 : 0.0;
  if (dropped) *out++ = '1';

  long long exponent = 0;
  bool negativeExponent = false;
  for (const char* p = number.exponentBegin; p < number.exponentEnd;) {
    Char c = readChar(p);
    p += c.length;
    if (c.kind == Kind::MINUS) negativeExponent = true;
    if (c.kind == Kind::DIGIT && exponent < kExponentLimit) exponent = exponent * 10 + c.digit;
  }
  exponent = point + (negativeExponent ? -exponent : exponent);
  *out++ = 'e';
  out = std::to_chars(out, text + sizeof text - 1, exponent).ptr;
  *out = '\0';

  // A plain number now, which FieldDouble's plain reading converts: the
  // one place that calls fast_float, so that the compiler keeps it inline
  // there.
  double magnitude = 0.0;
  FieldDouble(text, &magnitude, 1);
  return number.negative ? -magnitude : magnitude;
}

// True when an office form may read past the byte that ended a plain
// integer: a thousands separator, or a full-width or other multibyte
// character.
bool mayGoOnInteger(char c) {
  return c == ',' || static_cast<unsigned char>(c) >= 0x80;
}

// The same after a plain real, whose exponent may also go on in full-width
// digits, as may a hexadecimal number after its x or its p.
bool mayGoOnReal(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return mayGoOnInteger(c) || lower == 'e' || lower == 'x' || lower == 'p';
}

// FieldLong's and FieldDouble's results where the plain reading may not
// cover the field: the office reading (with strtod's special forms where
// `specials`), turned into a value by `convert`, when it reads further.
// Kept out of line, so that the plain path stays small.
template <class T>
[[gnu::noinline]] int32_t pastPlain(const char* start, Reading<T> plain, T* value,
                                    T (*convert)(const OfficeNumber&), bool specials) {
  OfficeNumber office;
  if (readOfficeNumber(start, &office, specials) &&
      (plain.end == nullptr || office.end > plain.end)) {
    *value = convert(office);
    return FOUND;
  }
  *value = plain.value;
  return plain.end != nullptr ? FOUND : NO_NUMBER;
}

// A number is read from a field's first kFieldTextMax bytes, the text
// FieldText gives: `read` (FieldLong or FieldDouble) on a copy of them.
template <class T, class Read>
[[gnu::noinline]] int32_t readCut(const char* start, T* value, Read read) {
  char text[kFieldTextMax + 1];
  std::memcpy(text, start, kFieldTextMax);
  text[kFieldTextMax] = '\0';
  return read(text, value, 1);
}

}  // namespace

extern "C" {

int32_t VELDRA_CALL FieldCount(const char* line) {
  int32_t count = 1;
  for (const char* tab = std::strchr(line, '\t'); tab != nullptr;
       tab = std::strchr(tab + 1, '\t')) {
    ++count;
  }
  return count;
}

int32_t VELDRA_CALL FieldText(const char* line, char* text, int32_t field) {
  const char* p = fieldStart(line, field);
  if (p == nullptr) {
    text[0] = '\0';
    return NO_FIELD;
  }
  // Copied in the pass that finds the field's end.
  size_t length = 0;
  for (; length < kFieldTextMax && !endsField(p[length]); ++length) {
    text[length] = p[length];
  }
  text[length] = '\0';
  return FOUND;
}

int32_t VELDRA_CALL FieldLong(const char* line, int32_t* value, int32_t field) {
  const char* start = fieldStart(line, field);
  if (start == nullptr) {
    *value = 0;
    return NO_FIELD;
  }
  // The plain reading first: it covers the field unless it found no
  // number, stopped where an office form may go on, or reached the end of
  // the field's text.
  Reading<int32_t> plain = readPlainLong(start);
  if (plain.end != nullptr && plain.end - start < kFieldTextMax && !mayGoOnInteger(*plain.end)) {
    *value = plain.value;
    return FOUND;
  }
  if (fieldEnd(start) - start > kFieldTextMax) return readCut(start, value, FieldLong);
  return pastPlain(start, plain, value, officeLong, false);
}

int32_t VELDRA_CALL FieldDouble(const char* line, double* value, int32_t field) {
  const char* start = fieldStart(line, field);
  if (start == nullptr) {
    *value = 0.0;
    return NO_FIELD;
  }
  if (readPlainInteger(start, value)) return FOUND;
  const char* end = fieldEnd(start);
  if (end - start > kFieldTextMax) return readCut(start, value, FieldDouble);
  Reading<double> plain = readPlainDouble(start, end);
  if (plain.end != nullptr && (plain.end == end || !mayGoOnReal(*plain.end))) {
    *value = plain.value;
    return FOUND;
  }
  return pastPlain(start, plain, value, officeDouble, true);
}

}  // extern "C"
