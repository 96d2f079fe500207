#include "keys/keys.h"

#include <cstring>

#include "fieldaccess/fieldaccess.h"
#include "main/status.h"

namespace qarvel {

char TitleLine[kTitleLineSize];
SortKey KeyTable[kMaxKeys];
int32_t keyCount;

void stripLineEnd(char* text) {
  size_t i = std::strlen(text);
  while (i > 0 && (text[i - 1] == '\r' || text[i - 1] == '\n')) {
    text[--i] = '\0';
  }
}

int32_t readTitleLine(TextInput& in) {
  if (in.ReadLine(TitleLine, kTitleLineSize) <= 0) return ERR_TITLE_LINE;
  stripLineEnd(TitleLine);
  if (TitleLine[0] == '\0') return ERR_TITLE_LINE;
  return 0;
}

namespace {

// Maps a type letter to its tag, or null when it is none.
const char* TypeTag(char letter) {
  switch (letter) {
    case 's': case 'S': return "s";
    case 'l': case 'L': return "l";
    case 'd': case 'D': return "d";
    default: return nullptr;
  }
}

// Maps an order letter to its tag, or null when it is none.
const char* OrderTag(char letter) {
  switch (letter) {
    case 'u': case 'U': return "u";
    case 'd': case 'D': return "d";
    default: return nullptr;
  }
}

}  // namespace

int32_t parseSortKey(const char* argument, int32_t index) {
  if (index >= kMaxKeys) return ERR_KEY_COUNT;
  const char* type = TypeTag(argument[0]);
  if (type == nullptr) return ERR_KEY_FORMAT;
  const char* order = OrderTag(argument[1]);
  if (order == nullptr) return ERR_KEY_FORMAT;

  const char* name = argument + 2;
  // A name that does not fit the name buffer can never equal a field text,
  // which is at most 999 bytes.
  if (std::strlen(name) >= kNameBufferSize) return ERR_KEY_FIELD;

  int32_t fields = FieldCount(TitleLine);
  if (fields < 1) return ERR_KEY_FIELD;
  char field_text[kFieldTextMax + 1];
  for (int32_t f = 1; f <= fields; ++f) {
    FieldText(TitleLine, field_text, f);
    if (std::strcmp(field_text, name) == 0) {
      SortKey& key = KeyTable[index];
      key.fieldNumber = f;
      std::memcpy(key.typeTag, type, 2);
      std::memcpy(key.orderTag, order, 2);
      return 0;
    }
  }
  return ERR_KEY_FIELD;
}

}  // namespace qarvel
