// Fuzzes the four field-access operations on arbitrary lines, checking
// them against a plain split at TABs, the C library's strtoll and strtod,
// and a model of the office number forms written apart from the library:
// it turns each character into one symbol, matches the forms on the
// symbols, and hands the number it finds, written plainly, to the C
// library. Numbers are read from a field's first 999 bytes.
//
// Input: one byte of field number, then the line.
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chars/shift_jis.h"
#include "chars/unicode.h"
#include "fieldaccess/fieldaccess.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::string> splitAtTabs(const std::string& line) {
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

// A field as symbols, one a character: 0-9 for digits, + - . , ( ) as
// themselves, e for an exponent letter, $ for a currency sign, ^ for ▲ △,
// u for 円 %, a blank for white space, ? for anything else; a character
// that stands for an ASCII one (wideForms: ０, ％, U+3000) as that one.
// `offsets` holds where each symbol's character starts, and the field's
// length after the last.
struct Symbols {
  std::string text;
  std::vector<size_t> offsets;
};

// The symbol of an ASCII character.
char asciiSymbol(char c) {
  if ((c >= '0' && c <= '9') || (c != '\0' && std::strchr("+-.,()", c) != nullptr)) return c;
  if (c == 'e' || c == 'E') return 'e';
  if (c == '$' || c == '\\') return '$';
  if (c == '%') return 'u';
  if (c == ' ' || (c >= '\t' && c <= '\r')) return ' ';
  return '?';
}

// The characters that stand for ASCII ones, each with its ASCII
// character: the full-width forms U+FF01..U+FF5E of ! to ~, U+3000 for
// the space and U+2212 for -, in UTF-8, and every Shift_JIS code that code
// page 932 reads as one of them.
const std::vector<std::pair<std::string, char>>& wideForms() {
  static const std::vector<std::pair<std::string, char>> kForms = [] {
    auto asciiOf = [](char32_t c) -> char {
      if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<char>(c - 0xFF01 + '!');
      return c == 0x3000 ? ' ' : c == 0x2212 ? '-' : 0;
    };
    std::vector<std::pair<std::string, char>> forms;
    for (char32_t c : {char32_t{0x3000}, char32_t{0x2212}}) {
      char bytes[4];
      forms.push_back({std::string(bytes, qarvel::encodeUtf8(c, bytes)), asciiOf(c)});
    }
    for (char32_t c = 0xFF01; c <= 0xFF5E; ++c) {
      char bytes[4];
      forms.push_back({std::string(bytes, qarvel::encodeUtf8(c, bytes)), asciiOf(c)});
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        char32_t c = 0;
        if (qarvel::chars::unicodeOfShiftJis(static_cast<uint16_t>(lead << 8 | trail), &c) &&
            asciiOf(c) != 0) {
          forms.push_back({{static_cast<char>(lead), static_cast<char>(trail)}, asciiOf(c)});
        }
      }
    }
    return forms;
  }();
  return kForms;
}

const std::vector<std::pair<std::string, char>>& multibyteSymbols() {
  static const std::vector<std::pair<std::string, char>> kSymbols = [] {
    std::vector<std::pair<std::string, char>> s = {
        {"\xC2\xA5", '$'},                         // ¥
        {"\xEF\xBF\xA5", '$'}, {"\x81\x8F", '$'},  // ￥
        {"\xE2\x96\xB2", '^'}, {"\x81\xA3", '^'},  // ▲
        {"\xE2\x96\xB3", '^'}, {"\x81\xA2", '^'},  // △
        {"\xE5\x86\x86", 'u'}, {"\x89\x7E", 'u'},  // 円
    };
    // A character that stands for an ASCII one is that one's symbol.
    for (const auto& [bytes, ascii] : wideForms()) s.push_back({bytes, asciiSymbol(ascii)});
    return s;
  }();
  return kSymbols;
}

Symbols toSymbols(const std::string& field) {
  Symbols out;
  for (size_t i = 0; i < field.size();) {
    out.offsets.push_back(i);
    char c = field[i];
    size_t length = 1;
    char symbol = '?';
    if (static_cast<unsigned char>(c) < 0x80) {
      symbol = asciiSymbol(c);
    } else {
      for (const auto& [bytes, s] : multibyteSymbols()) {
        if (field.compare(i, bytes.size(), bytes) == 0) {
          symbol = s;
          length = bytes.size();
          break;
        }
      }
    }
    out.text += symbol;
    i += length;
  }
  out.offsets.push_back(field.size());
  return out;
}

bool isDigitSymbol(const std::string& s, size_t i) {
  return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

size_t digitsFrom(const std::string& s, size_t i) {
  size_t n = 0;
  while (isDigitSymbol(s, i + n)) ++n;
  return n;
}

size_t blanksFrom(const std::string& s, size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

// The ASCII letters, digits, points and signs that `field` holds from byte
// `from` on, the characters that stand for them (wideForms) as those, up
// to the first other character; `offsets` gets where each starts, and
// where the last ends.
std::string asciiFrom(const std::string& field, size_t from, std::vector<size_t>* offsets) {
  std::string out;
  size_t i = from;
  while (i < field.size()) {
    char ascii = field[i];
    size_t length = 1;
    if (static_cast<unsigned char>(ascii) >= 0x80) {
      ascii = 0;
      for (const auto& [bytes, form] : wideForms()) {
        if (field.compare(i, bytes.size(), bytes) == 0) {
          ascii = form;
          length = bytes.size();
          break;
        }
      }
    }
    const auto c = static_cast<unsigned char>(ascii);
    if (!(std::isalnum(c) || c == '.' || c == '+' || c == '-')) break;
    out += ascii;
    offsets->push_back(i);
    i += length;
  }
  offsets->push_back(i);
  return out;
}

// An office form as the model reads it: the number written plainly (its
// sign, integer digits, fraction and exponent), and the byte where it
// ends in the field. With `specials`, the number after the marks may also
// be strtod's inf, nan or hexadecimal form, in ASCII or full-width.
struct Office {
  bool found = false;
  std::string integer;  // sign and integer digits
  std::string real;     // all of it
  size_t end = 0;
};

Office readOffice(const std::string& field, bool specials) {
  Symbols symbols = toSymbols(field);
  const std::string& s = symbols.text;
  Office office;
  size_t i = blanksFrom(s, 0);
  bool currency = false;
  char mark = 0;
  auto takeCurrency = [&] {
    if (!currency && i < s.size() && s[i] == '$') {
      currency = true;
      i = blanksFrom(s, i + 1);
    }
  };
  takeCurrency();
  if (i < s.size() && std::strchr("+-^(", s[i]) != nullptr) {
    mark = s[i++];
    if (mark == '^') i = blanksFrom(s, i);
  }
  takeCurrency();

  std::string sign = mark == '-' || mark == '^' || mark == '(' ? "-" : "+";
  // Whether the symbols `t` from k on close the form: at once without a (,
  // else with what a ( needs.
  auto closes = [&](const std::string& t, size_t k) {
    if (mark != '(') return true;
    k = blanksFrom(t, k);
    if (k < t.size() && t[k] == 'u') k = blanksFrom(t, k + 1);
    return k < t.size() && t[k] == ')';
  };
  if (specials && i < s.size()) {
    std::vector<size_t> offsets;
    const std::string ascii = asciiFrom(field, symbols.offsets[i], &offsets);
    const char lead = static_cast<char>(ascii[0] | 0x20);
    if (!ascii.empty() && (lead == 'i' || lead == 'n' ||
                           (ascii[0] == '0' && ascii.size() > 1 && (ascii[1] | 0x20) == 'x'))) {
      char* end = nullptr;
      std::strtod(ascii.c_str(), &end);
      const size_t taken = end - ascii.c_str();
      if (taken > 0) {
        const size_t byteEnd = offsets[taken];
        // The characters after it, read afresh from its end.
        if (!closes(toSymbols(field.substr(byteEnd)).text, 0)) return office;
        office.found = true;
        office.real = sign + ascii.substr(0, taken);
        office.end = byteEnd;
        return office;
      }
    }
  }
  size_t lead = digitsFrom(s, i);
  std::string integer = s.substr(i, lead);
  size_t j = i + lead;
  if (lead >= 1 && lead <= 3 && j < s.size() && s[j] == ',') {
    std::string grouped = integer;
    size_t k = j;
    bool right = true;
    while (k < s.size() && s[k] == ',') {
      if (digitsFrom(s, k + 1) != 3) {
        right = false;
        break;
      }
      grouped += s.substr(k + 1, 3);
      k += 4;
    }
    if (right) {
      integer = grouped;
      j = k;
    }
  }
  std::string fraction;
  bool point = false;
  if (j < s.size() && s[j] == '.') {
    fraction = s.substr(j + 1, digitsFrom(s, j + 1));
    if (!integer.empty() || !fraction.empty()) {
      point = true;
      j += 1 + fraction.size();
    }
  }
  if (integer.empty() && fraction.empty()) return office;
  std::string exponent;
  if (j < s.size() && s[j] == 'e') {
    size_t k = j + 1;
    std::string exponentSign = "+";
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) exponentSign = s[k++];
    size_t n = digitsFrom(s, k);
    if (n > 0) {
      exponent = "e" + exponentSign + s.substr(k, n);
      j = k + n;
    }
  }
  if (!closes(s, j)) return office;
  office.found = true;
  office.integer = sign + (integer.empty() ? "0" : integer);
  office.real = sign + integer + (point ? "." + fraction : "") + exponent;
  office.end = symbols.offsets[j];
  return office;
}

int32_t clampTo32(long long value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void checkSameDouble(double value, double expected) {
  if (std::isnan(expected)) {
    check(std::isnan(value));
  } else {
    check(std::memcmp(&value, &expected, sizeof value) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::setlocale(LC_ALL, "C");
  int32_t field = static_cast<int8_t>(data[0]);
  std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  line = line.substr(0, line.find('\0'));  // a line ends at its NUL
  std::vector<std::string> fields = splitAtTabs(line);

  check(FieldCount(line.c_str()) == static_cast<int32_t>(fields.size()));
  bool exists = field >= 1 && field <= static_cast<int32_t>(fields.size());
  std::string text = exists ? fields[field - 1] : "";

  // FieldText: the field cut to 999 bytes, never past 1000 bytes.
  std::vector<char> buffer(1001, '#');
  check(FieldText(line.c_str(), buffer.data(), field) == (exists ? 0 : -1));
  check(buffer[1000] == '#');
  check(std::string(buffer.data()) == text.substr(0, 999));

  // The plain readings, and the office form where it reads further, of
  // the field's first 999 bytes.
  text = text.substr(0, 999);
  char* plainEnd = nullptr;
  long long plainLong = std::strtoll(text.c_str(), &plainEnd, 10);
  size_t longEnd = plainEnd - text.c_str();
  double plainReal = std::strtod(text.c_str(), &plainEnd);
  size_t realEnd = plainEnd - text.c_str();
  Office office = readOffice(text, false);

  // FieldLong: clamped to 32 bits.
  int32_t value = 12345;
  int32_t result = FieldLong(line.c_str(), &value, field);
  if (!exists) {
    check(result == -1 && value == 0);
  } else if (office.found && office.end > longEnd) {
    check(result == 0 && value == clampTo32(std::strtoll(office.integer.c_str(), nullptr, 10)));
  } else {
    check(result == (longEnd > 0 ? 0 : -2) && value == clampTo32(plainLong));
  }

  // FieldDouble: to the bit (any NaN for a NaN).
  double real = 12345.0;
  result = FieldDouble(line.c_str(), &real, field);
  if (!exists) {
    check(result == -1 && real == 0.0);
  } else if (Office reals = readOffice(text, true); reals.found && reals.end > realEnd) {
    check(result == 0);
    checkSameDouble(real, std::strtod(reals.real.c_str(), nullptr));
  } else {
    check(result == (realEnd > 0 ? 0 : -2));
    checkSameDouble(real, plainReal);
  }
  return 0;
}
