#include "fieldaccess/fieldaccess.h"

#include <fast_float.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

enum : int32_t { kFound = 0, kNoField = -1, kNoNumber = -2 };

struct Field {
  const char* begin;
  const char* end;
};

// The first byte of field `field` (from 1) of `line`, or null when the
// line has no such field.
const char* FieldStart(const char* line, int32_t field) {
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
bool EndsField(char c) {
  return static_cast<unsigned char>(c) <= '\t' && (c == '\t' || c == '\0');
}

// The end of the field that starts at `p`: its TAB, or the line's NUL.
const char* FieldEnd(const char* p) {
  while (!EndsField(*p)) ++p;
  return p;
}

// Finds field `field` (from 1) of `line`. False when the line has no such
// field.
bool FindField(const char* line, int32_t field, Field* out) {
  const char* begin = FieldStart(line, field);
  if (begin == nullptr) return false;
  out->begin = begin;
  out->end = FieldEnd(begin);
  return true;
}

// White space as the "C" locale's isspace sees it.
bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

const char* SkipSpace(const char* p, const char* end) {
  while (p < end && IsSpace(*p)) ++p;
  return p;
}

// For a hexadecimal number that from_chars found out of range: true when it
// is too large (overflow), false when too small (underflow). Only the sign
// of the number's order of magnitude matters, and that is far from 0 on
// both sides of the double range, so a rough count of digits and exponent
// suffices.
bool IsOverflow(const char* p, const char* end) {
  const int digit_weight = 4;  // a hex digit is 2^4
  long long magnitude = 0;
  bool nonzero = false;
  for (; p < end && IsHexDigit(*p); ++p) {
    if (*p != '0') nonzero = true;
    if (nonzero) magnitude += digit_weight;
  }
  if (p < end && *p == '.') {
    for (++p; p < end && IsHexDigit(*p); ++p) {
      if (*p != '0') nonzero = true;
      if (!nonzero) magnitude -= digit_weight;
    }
  }
  if (!nonzero) return false;
  if (p < end && (*p | 0x20) == 'p') {
    ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    long long exponent = 0;
    for (; p < end && IsDigit(*p); ++p) {
      if (exponent < 1000000000) exponent = exponent * 10 + (*p - '0');
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 0;
}

// The end of the digits, point and exponent that strtod reads from p, or
// p itself when there are no digits. An exponent counts only with a digit
// after its letter and optional sign.
const char* NumberEnd(const char* p, const char* end, bool hex) {
  auto is_mantissa_digit = [hex](char c) { return hex ? IsHexDigit(c) : IsDigit(c); };
  const char* q = p;
  bool digits = false;
  for (; q < end && is_mantissa_digit(*q); ++q) digits = true;
  if (q < end && *q == '.') {
    for (++q; q < end && is_mantissa_digit(*q); ++q) digits = true;
  }
  if (!digits) return p;
  if (q < end && (*q | 0x20) == (hex ? 'p' : 'e')) {
    const char* e = q + 1;
    if (e < end && (*e == '+' || *e == '-')) ++e;
    if (e < end && IsDigit(*e)) {
      while (e < end && IsDigit(*e)) ++e;
      q = e;
    }
  }
  return q;
}

// Reads the digits of a hexadecimal float after its "0x" from [digits,
// end) as strtod would; from_chars converts them, exact bit work, on just
// the text strtod would take (it reads a sign or "inf" there, and a second
// sign in an exponent).
bool ParseHexDouble(const char* digits, const char* end, double* value) {
  const char* digits_end = NumberEnd(digits, end, true);
  if (digits_end == digits) {
    *value = 0.0;  // strtod reads the "0" and stops at the x
    return true;
  }
  double parsed = 0.0;
  auto result = std::from_chars(digits, digits_end, parsed, std::chars_format::hex);
  if (result.ec == std::errc()) {
    *value = parsed;
    return true;
  }
  if (result.ec == std::errc::result_out_of_range) {
    *value = IsOverflow(digits, digits_end) ? std::numeric_limits<double>::infinity()
                                            : 0.0;
    return true;
  }
  return false;
}

// Reads an unsigned number (no sign left in front) from [p, end) as strtod
// would. Stores it in `value` and returns true, or returns false when the
// text holds no number.
//
// Decimal text, inf, infinity and nan go to fast_float, which reads just
// strtod's grammar for them (an exponent only with a digit after at most
// one sign) and gives infinity or a correctly rounded small value out of
// range, as strtod does. It is compiled here with the target's own double
// arithmetic (SSE2 on 32-bit x86 as well), so it rounds correctly
// everywhere; a runtime's precompiled converter built for x87 arithmetic
// can round twice.
bool ParseUnsignedDouble(const char* p, const char* end, double* value) {
  if (p == end || *p == '+' || *p == '-') return false;
  if (end - p >= 2 && p[0] == '0' && (p[1] | 0x20) == 'x') {
    return ParseHexDouble(p + 2, end, value);
  }
  double parsed = 0.0;
  auto result = fast_float::from_chars(p, end, parsed, fast_float::chars_format::general);
  if (result.ec != std::errc()) return false;
  *value = parsed;
  return true;
}

// A numeric field: where its number starts, after white space and a sign.
struct NumberText {
  const char* begin;
  const char* end;  // the field's end
  bool negative;    // the sign was a minus
};

// Finds field `field` of `line` and steps over its leading white space and
// sign. False when the line has no such field.
bool FindNumber(const char* line, int32_t field, NumberText* out) {
  Field f;
  if (!FindField(line, field, &f)) return false;
  const char* p = SkipSpace(f.begin, f.end);
  out->negative = false;
  if (p < f.end && (*p == '+' || *p == '-')) out->negative = *p++ == '-';
  out->begin = p;
  out->end = f.end;
  return true;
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
  const char* p = FieldStart(line, field);
  if (p == nullptr) {
    text[0] = '\0';
    return kNoField;
  }
  // Copied in the pass that finds the field's end.
  size_t length = 0;
  for (; length < kFieldTextMax && !EndsField(p[length]); ++length) {
    text[length] = p[length];
  }
  text[length] = '\0';
  return kFound;
}

int32_t VELDRA_CALL FieldLong(const char* line, int32_t* value, int32_t field) {
  // The digits end at the first other byte, and the field's TAB or NUL is
  // one: no need to find the field's end first.
  const char* p = FieldStart(line, field);
  if (p == nullptr) {
    *value = 0;
    return kNoField;
  }
  while (*p != '\t' && IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!IsDigit(*p)) {
    *value = 0;
    return kNoNumber;
  }
  // Saturates one past INT32_MAX, which is exactly -INT32_MIN.
  const long long kLimit = 2147483648LL;
  long long magnitude = 0;
  for (; IsDigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  if (negative) {
    *value = static_cast<int32_t>(-magnitude);
  } else {
    *value = magnitude == kLimit ? std::numeric_limits<int32_t>::max()
                                 : static_cast<int32_t>(magnitude);
  }
  return kFound;
}

int32_t VELDRA_CALL FieldDouble(const char* line, double* value,
                                int32_t field) {
  NumberText number;
  if (!FindNumber(line, field, &number)) {
    *value = 0.0;
    return kNoField;
  }
  double magnitude = 0.0;
  if (!ParseUnsignedDouble(number.begin, number.end, &magnitude)) {
    *value = 0.0;
    return kNoNumber;
  }
  *value = number.negative ? -magnitude : magnitude;
  return kFound;
}

}  // extern "C"
