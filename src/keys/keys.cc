#include "keys/keys.h"

#include <cstring>

#include "fieldaccess/fieldaccess.h"

namespace qarvel {

char TitleLine[kTitleLineSize];
SortKey KeyTable[kMaxKeys];
int32_t keyCount;

void stripLineEnd(char* text) { stripLineEnd(text, std::strlen(text)); }

size_t stripLineEnd(char* text, size_t length) {
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) {
    text[--length] = '\0';
  }
  return length;
}

Status readTitleLine(TextInput& in) {
  if (in.readLine(TitleLine, kTitleLineSize) <= 0) return ERR_TITLE_LINE;
  stripLineEnd(TitleLine);
  if (TitleLine[0] == '\0') return ERR_TITLE_LINE;
  return SUCCESS;
}

namespace {

// Maps a type letter to its tag, or null when it is none.
const char* typeTag(char letter) {
  switch (letter) {
    case 's': case 'S': return "s";
    case 'l': case 'L': return "l";
    case 'd': case 'D': return "d";
    default: return nullptr;
  }
}

// Maps an order letter to its tag, or null when it is none.
const char* orderTag(char letter) {
  switch (letter) {
    case 'u': case 'U': return "u";
    case 'd': case 'D': return "d";
    default: return nullptr;
  }
}

}  // namespace

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The number of the first title field equal to `name`, or 0 for none. With
// `afterMark`, only field 1, without the byte-order mark it starts with.
int32_t fieldNumberOf(const char* name, bool afterMark) {
  // A name that does not fit the name buffer can never equal a field text,
  // which is at most 999 bytes.
  if (std::strlen(name) >= kNameBufferSize) return 0;
  int32_t fields = FieldCount(TitleLine);
  char fieldText[kFieldTextMax + 1];
  if (afterMark) {
    if (fields < 1 || std::strncmp(TitleLine, kByteOrderMark, 3) != 0) return 0;
    FieldText(TitleLine, fieldText, 1);
    return std::strcmp(fieldText + 3, name) == 0 ? 1 : 0;
  }
  for (int32_t f = 1; f <= fields; ++f) {
    FieldText(TitleLine, fieldText, f);
    if (std::strcmp(fieldText, name) == 0) return f;
  }
  return 0;
}

}  // namespace

Status parseSortKey(const char* argument, int32_t index, const char* otherForm) {
  if (index >= kMaxKeys) return ERR_KEY_COUNT;
  const char* type = typeTag(argument[0]);
  if (type == nullptr) return ERR_KEY_FORMAT;
  const char* order = orderTag(argument[1]);
  if (order == nullptr) return ERR_KEY_FORMAT;
  if (FieldCount(TitleLine) < 1) return ERR_KEY_FIELD;

  // The letters are ASCII, alike in every form of the argument.
  const char* names[2] = {argument + 2, otherForm != nullptr ? otherForm + 2 : nullptr};
  int32_t field = 0;
  for (bool afterMark : {false, true}) {
    for (const char* name : names) {
      if (field == 0 && name != nullptr) field = fieldNumberOf(name, afterMark);
    }
  }
  if (field == 0) return ERR_KEY_FIELD;
  SortKey& key = KeyTable[index];
  key.fieldNumber = field;
  std::memcpy(key.typeTag, type, 2);
  std::memcpy(key.orderTag, order, 2);
  return SUCCESS;
}

}  // namespace qarvel
