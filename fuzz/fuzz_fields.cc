// Fuzzes the four field-access operations on arbitrary lines, checking
// them against the C library and a plain split at TABs.
//
// Input: one byte of field number, then the line.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fieldaccess/fieldaccess.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::string> SplitAtTabs(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::setlocale(LC_ALL, "C");
  int32_t field = static_cast<int8_t>(data[0]);
  std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  line = line.substr(0, line.find('\0'));  // a line ends at its NUL
  std::vector<std::string> fields = SplitAtTabs(line);

  Check(FieldCount(line.c_str()) == static_cast<int32_t>(fields.size()));
  bool exists = field >= 1 && field <= static_cast<int32_t>(fields.size());
  std::string text = exists ? fields[field - 1] : "";

  // FieldText: the field cut to 999 bytes, never past 1000 bytes.
  std::vector<char> buffer(1001, '#');
  FieldText(line.c_str(), buffer.data(), field);
  Check(buffer[1000] == '#');
  Check(std::string(buffer.data()) == text.substr(0, 999));

  // FieldLong: strtoll on the field, clamped to 32 bits.
  int32_t value = 12345;
  FieldLong(line.c_str(), &value, field);
  long long wide = std::strtoll(text.c_str(), nullptr, 10);
  if (wide > INT32_MAX) wide = INT32_MAX;
  if (wide < INT32_MIN) wide = INT32_MIN;
  Check(value == wide);

  // FieldDouble: strtod in the C locale, to the bit (any NaN for a NaN).
  double real = 12345.0;
  FieldDouble(line.c_str(), &real, field);
  double expected = std::strtod(text.c_str(), nullptr);
  if (std::isnan(expected)) {
    Check(std::isnan(real));
  } else {
    Check(std::memcmp(&real, &expected, sizeof real) == 0);
  }
  return 0;
}
