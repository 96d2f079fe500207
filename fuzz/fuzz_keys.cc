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
#include "main/status.h"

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
  std::string title = input.substr(split + 1, kTitleLineSize - 1);
  title = title.substr(0, title.find('\0'));
  std::memcpy(TitleLine, title.c_str(), title.size() + 1);

  SortKey before = {7, "x", "y"};
  KeyTable[3] = before;
  int32_t status = parseSortKey(argument.c_str(), 3);
  check(status == 0 || status == ERR_KEY_FIELD || status == ERR_KEY_FORMAT);
  if (status != 0) {
    check(std::memcmp(&KeyTable[3], &before, sizeof before) == 0);
    return 0;
  }
  const SortKey& key = KeyTable[3];
  check(std::strchr("sld", key.typeTag[0]) != nullptr && key.typeTag[1] == 0);
  check(std::strchr("ud", key.orderTag[0]) != nullptr && key.orderTag[1] == 0);
  // The field is the first whose text equals the name; where none does and
  // the title starts with a UTF-8 byte-order mark, the first field without
  // the mark.
  const std::string name = argument.substr(2);
  char text[1000];
  int32_t expected = 0;
  for (int32_t f = 1; f <= FieldCount(TitleLine) && expected == 0; ++f) {
    FieldText(TitleLine, text, f);
    if (name == text) expected = f;
  }
  if (expected == 0 && title.rfind("\xEF\xBB\xBF", 0) == 0) {
    FieldText(TitleLine, text, 1);
    if (name == text + 3) expected = 1;
  }
  check(key.fieldNumber == expected);
  check(parseSortKey(argument.c_str(), 10) == ERR_KEY_COUNT);
  return 0;
}
