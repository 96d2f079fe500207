// The title line, the sort keys and the helpers that read them.
#ifndef QARVEL_KEYS_KEYS_H_
#define QARVEL_KEYS_KEYS_H_

#include <cstddef>
#include <cstdint>

#include "main/status.h"
#include "platform/text_input.h"

namespace qarvel {

constexpr int kTitleLineSize = 5000;  // bytes, NUL included
constexpr int kMaxKeys = 10;
constexpr int kNameBufferSize = 1000;  // a key's field name, NUL included

// The first line of the input without its line end, NUL-terminated.
extern char TitleLine[kTitleLineSize];

// One parsed key argument.
struct SortKey {
  int32_t fieldNumber;  // the key's field in the title line, from 1
  char typeTag[2];      // "s" text, "l" integer, "d" real
  char orderTag[2];     // "u" ascending, "d" descending
};

// Entry 0 is the primary key; later entries break ties in table order.
extern SortKey KeyTable[kMaxKeys];

// The number of key arguments; main sets it before the first parseSortKey.
extern int32_t keyCount;

// Removes every trailing CR and LF byte of `text` in place.
void stripLineEnd(char* text);

// The same for the first `length` bytes of `text`, whose length is known:
// writes a NUL over each byte it removes and returns the length left.
size_t stripLineEnd(char* text, size_t length);

// Reads the first line of `in` into TitleLine, without its line end.
// Returns 0, or ERR_TITLE_LINE when the read yields nothing or the line is
// empty. A line longer than 4999 bytes leaves its rest in the stream.
Status readTitleLine(TextInput& in);

// Resolves key argument `argument` (type letter, order letter, field name)
// against TitleLine and fills KeyTable[index]. Returns 0, ERR_KEY_COUNT
// for an index of 10 or more, ERR_KEY_FORMAT for a bad letter, or
// ERR_KEY_FIELD when no title field equals the name. A failure leaves the
// table untouched.
//
// The name is looked for in this order, the first field found winning:
//  1. a field equal to it;
//  2. a field equal to the name of `otherForm` (the same argument in other
//     bytes, such as its UTF-8 form; null for none);
//  3. where the title line starts with the UTF-8 byte-order mark, the first
//     field without those three bytes, against each name as above.
Status parseSortKey(const char* argument, int32_t index, const char* otherForm = nullptr);

}  // namespace qarvel

#endif  // QARVEL_KEYS_KEYS_H_
