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
// it starts with a number); -1 when the line has no such field; -2 when the
// field holds no number. The sort tool ignores them.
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

extern "C" {

// Longest field text FieldText hands back, in bytes, before its NUL.
enum { kFieldTextMax = 999 };

// The number of fields in `line`: its TAB count plus 1.
int32_t VELDRA_CALL FieldCount(const char* line);

// Writes field `field` of `line` into `text`, cut to its first 999 bytes
// and NUL-terminated; the empty text when there is no such field. Never
// writes more than 1000 bytes into `text`.
int32_t VELDRA_CALL FieldText(const char* line, char* text, int32_t field);

// Stores field `field` of `line` as a signed 32-bit integer, read as C's
// strtol reads base 10: leading white space, an optional sign, decimal
// digits up to the first other byte. No digits give 0; a value beyond the
// 32-bit range is clamped to -2147483648 or 2147483647; no field gives 0.
int32_t VELDRA_CALL FieldLong(const char* line, int32_t* value, int32_t field);

// Stores field `field` of `line` as a double, read as C's strtod reads in
// the "C" locale, whatever the process locale: leading white space, an
// optional sign, decimal and exponent forms, hexadecimal floats (0x...),
// inf, infinity and nan in any case. No number gives 0.0; overflow gives
// +-infinity, underflow +-0.0 or a subnormal; no field gives 0.0.
int32_t VELDRA_CALL FieldDouble(const char* line, double* value, int32_t field);

}  // extern "C"

#endif  // QARVEL_FIELDACCESS_FIELDACCESS_H_
