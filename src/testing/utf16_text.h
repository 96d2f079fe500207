// UTF-16 text for the tests of reading and writing it.
#ifndef QARVEL_TESTING_UTF16_TEXT_H_
#define QARVEL_TESTING_UTF16_TEXT_H_

#include <string>

namespace qarvel::testing {

// `units` as a file's bytes: the mark, then each unit in `bigEndian` order.
inline std::string fileOf(const std::u16string& units, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// Units of every kind: ASCII runs long enough for the fast paths, a pair
// and lone surrogates placed across the 64 KiB reads, CR, LF, 0x1A.
inline std::u16string mixedUnits() {
  std::u16string units;
  for (int i = 0; units.size() < 70000; ++i) {
    units += u"line\t";
    units += static_cast<char16_t>(0x3042 + i % 50);  // hiragana
    if (i % 3 == 0) units += u"\U00020BB7";            // a pair
    if (i % 5 == 0) units += static_cast<char16_t>(0xD800 + i % 0x400);  // lone high
    if (i % 7 == 0) units += static_cast<char16_t>(0xDC00 + i % 0x400);  // lone low
    units += i % 4 ? u"\r\n" : u"\n";
  }
  units += u"\x1a" u"end";
  return units;
}

}  // namespace qarvel::testing

#endif  // QARVEL_TESTING_UTF16_TEXT_H_
