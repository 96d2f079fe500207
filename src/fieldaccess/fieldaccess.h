// Field access for tab-separated lines: the four operations of VELDRA.
//
// A line is a NUL-terminated byte string. Its fields are separated by TAB
// (0x09) only: no quoting, no trimming, and an empty field is a field, so a
// line holds (number of TABs + 1) fields. Fields are numbered from 1.
//
// Every call depends on its arguments alone, never changes the line, and
// always writes its output, also for a field number outside 1..FieldCount.
//
// Results: 0 when the field exists (and, for the numeric operations, when
// a number is read from it); -1 when the line has no such field; -2 when
// the field holds no number. The sort tool ignores them.
//
// Numbers. FieldLong and FieldDouble read a field in two ways; the office
// reading counts only where its number reaches further into the field than
// the plain one's:
//  - the plain reading, C's: strtol in base 10, strtod in the "C" locale;
//  - the office reading, numbers as spreadsheets display them, in ASCII,
//    Shift_JIS or UTF-8 alike (the bytes of the two encodings do not
//    collide in a number):
//      [blanks] [currency] [sign mark] [currency] number [closing]
//    where
//      blanks:    C's white space (space, TAB, LF, VT, FF, CR) and the
//                 ideographic space U+3000;
//      currency:  at most one of ¥ ￥ $ and the byte 0x5C (¥ in
//                 Shift_JIS), blanks allowed after it;
//      sign mark: at most one of + - ＋ － − (no blank after it),
//                 ▲ or △ (negative, blanks allowed after it), or ( for a
//                 negative closed by ) after the number;
//      number:    decimal digits, 0-9 and ０-９ mixed at will, with a
//                 point . or ． and an exponent (e or E, a sign, digits)
//                 as strtod reads them; the integer part may group its
//                 digits in threes with , or ， (1,234,567: one to three
//                 digits first, then every comma followed by exactly three
//                 digits, and no digit or comma after the last group; else
//                 the commas are no separators). FieldLong takes the
//                 integer part, as strtol would of the plain number;
//      closing:   after a ( only: blanks, at most one of 円 % ％, blanks,
//                 then ). Without its ) the office reading finds nothing.
//    In it each full-width form of an ASCII character (U+FF01..U+FF5E, ！
//    to ～, in UTF-8 or Shift_JIS) stands for that character, as the
//    ideographic space does for a blank and the minus sign − for -: so
//    ｅ and Ｅ start an exponent, ＄ is a currency, （ and ） mark a
//    negative, and ｉｎｆ, ｎａｎ and ０ｘ１Ａ are strtod's forms
//    (chars/japanese.h).
// Like strtol, both readings read a leading number and ignore what follows
// it, so a trailing 円, % (12.5% reads 12.5), blank or anything else leaves
// the value as written. A field that neither reading finds a number in
// gives 0 and result -2.
//
// Calling convention: VELDRA_CALL, which the build sets to __stdcall for
// the Windows DLL and its callers, and leaves empty elsewhere. The Windows
// DLL exports the operations by ordinal only: FieldText 2, FieldLong 8,
// FieldDouble 12, FieldCount 14.
#ifndef QARVEL_FIELDACCESS_FIELDACCESS_H_
#define QARVEL_FIELDACCESS_FIELDACCESS_H_

#include <cstdint>

#ifndef VELDRA_CALL
#define VELDRA_CALL
#endif

// Longest field text FieldText hands back, in bytes, before its NUL.
constexpr int32_t kFieldTextMax = 999;

extern "C" {

// The number of fields in `line`: its TAB count plus 1.
int32_t VELDRA_CALL FieldCount(const char* line);

// Writes field `field` of `line` into `text`, cut to its first 999 bytes
// and NUL-terminated; the empty text when there is no such field. Never
// writes more than 1000 bytes into `text`.
int32_t VELDRA_CALL FieldText(const char* line, char* text, int32_t field);

// Stores field `field` of `line` as a signed 32-bit integer: its plain
// reading (strtol's, base 10: white space, an optional sign, digits up to
// the first other byte) or its office reading (see above), the integer
// part of its number. A value beyond the 32-bit range is clamped to -2147483648 or
// 2147483647; no number or no field gives 0.
int32_t VELDRA_CALL FieldLong(const char* line, int32_t* value, int32_t field);

// Stores field `field` of `line` as a double: its plain reading (strtod's
// in the "C" locale, whatever the process locale: white space, an optional
// sign, decimal and exponent forms, hexadecimal floats (0x...), inf,
// infinity and nan in any case) or its office reading (see above),
// correctly rounded either way. Overflow gives +-infinity, underflow +-0.0
// or a subnormal; a negative office form of zero gives -0.0; no number or
// no field gives 0.0.
int32_t VELDRA_CALL FieldDouble(const char* line, double* value, int32_t field);

}  // extern "C"

#endif  // QARVEL_FIELDACCESS_FIELDACCESS_H_
