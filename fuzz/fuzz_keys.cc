// Fuzzes parseSortKey on arbitrary key arguments against arbitrary title
// lines.
//
// Input: the argument, a NUL byte, then the title line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fieldaccess/fieldaccess.h"
#include "keys/keys.h"
#include "status/status.h"

using namespace qarvel;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  if (split == std::string::npos) return 0;
  std::string argument = input.substr(0, split);
  std::string title = input.substr(split + 1);
  title = title.substr(0, title.find('\0'));
  const char* titleLine = title.c_str();

  KeyTable keys;
  for (int32_t k = 0; k < 3; ++k) keys.add({7, KeyType::REAL, true});
  int32_t status = parseSortKey(argument.c_str(), titleLine, &keys);
  check(status == 0 || status == ERR_KEY_FIELD || status == ERR_KEY_FORMAT);
  if (status != 0) {
    check(keys.keyCount() == 3);
    return 0;
  }
  check(keys.keyCount() == 4);
  const SortKey& key = keys[3];
  // The letters, ASCII or full width; ASCII ones as they stand.
  KeyLetters letters;
  check(readKeyLetters(argument, &letters) == SUCCESS);
  check(key.type == letters.type && key.descending == letters.descending);
  if (std::strchr("sSlLdDtT", argument[0]) != nullptr && argument[0] != '\0') {
    const char* types = "sldt";
    check(std::strchr(types, argument[0] | 0x20) - types == static_cast<int>(key.type));
  }
  // An exact name wins: the first field whose text equals the name; where
  // none does and the title starts with a UTF-8 byte-order mark, the
  // first field without the mark. Else a near form or a column's number
  // found some field of the title.
  const std::string name = argument.substr(letters.nameStart);
  char text[1000];
  int32_t expected = 0;
  for (int32_t f = 1; f <= FieldCount(titleLine) && expected == 0; ++f) {
    FieldText(titleLine, text, f);
    if (name == text) expected = f;
  }
  if (expected == 0 && title.rfind("\xEF\xBB\xBF", 0) == 0) {
    FieldText(titleLine, text, 1);
    if (name == text + 3) expected = 1;
  }
  if (expected != 0) {
    check(key.fieldNumber == expected);
  } else {
    check(key.fieldNumber >= 1 && key.fieldNumber <= FieldCount(titleLine));
  }
  while (keys.add(key)) {
  }
  check(parseSortKey(argument.c_str(), titleLine, &keys) == ERR_KEY_COUNT);
  return 0;
}
