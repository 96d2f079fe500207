#include "reading/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_rules.h"
#include "testing/memory_output.h"
#include "testing/reading_model.h"

namespace qarvel {
namespace {

// `units` as a file's bytes: the mark, then each unit in `bigEndian` order.
std::string fileOf(const std::u16string& units, bool bigEndian) {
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
std::u16string mixedUnits() {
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

TEST(Utf16InputFileTest, ReadsTheUtf8FormInPiecesOfAnySize) {
  const std::u16string units = mixedUnits();
  const std::string expected = windows::toUtf8(units);
  for (bool bigEndian : {false, true}) {
    testing::MemoryFile file(fileOf(units, bigEndian));
    EXPECT_EQ(encodingOf(file), bigEndian ? Encoding::UTF16BE : Encoding::UTF16LE);
    Utf16InputFile utf8(file, bigEndian);
    EXPECT_TRUE(utf8.whole());
    EXPECT_GE(utf8.size(), static_cast<int64_t>(expected.size()));
    for (size_t piece : {size_t{1}, size_t{3}, size_t{4095}, size_t{1} << 20}) {
      SCOPED_TRACE(std::to_string(piece) + (bigEndian ? " big-endian" : " little-endian"));
      std::string got;
      std::vector<char> buffer(piece);
      for (;;) {
        const int64_t n = utf8.readAt(got.size(), buffer.data(), piece);
        ASSERT_GE(n, 0);
        if (n == 0) break;
        got.append(buffer.data(), static_cast<size_t>(n));
      }
      EXPECT_EQ(got, expected);
      // A read from an earlier offset starts over.
      char first[4];
      ASSERT_EQ(utf8.readAt(0, first, 4), 4);
      EXPECT_EQ(std::string(first, 4), "line");
    }
  }
}

TEST(Utf16InputFileTest, OddLengthsAndOtherMarks) {
  testing::MemoryFile odd("\xFF\xFE" "a\x00" "b");
  EXPECT_FALSE(Utf16InputFile(odd, false).whole());
  for (const std::string bytes : {"", "\xFF", "ab", "\xEF\xBB\xBF" "a", "\xFE\xFE"}) {
    testing::MemoryFile file(bytes);
    EXPECT_EQ(encodingOf(file), Encoding::BYTES);
  }
}

TEST(Utf16OutputTest, WritesTheUnitsBackWhereverAWriteCutsACharacter) {
  const std::u16string units = mixedUnits().substr(0, 300);
  const std::string text = windows::toUtf8(units);
  for (bool bigEndian : {false, true}) {
    for (size_t cut = 0; cut <= text.size(); cut += 7) {
      SCOPED_TRACE(cut);
      testing::MemoryOutput out;
      Utf16Output utf16(out, bigEndian);
      ASSERT_TRUE(utf16.write(text.data(), cut));
      ASSERT_TRUE(utf16.write(text.data() + cut, text.size() - cut));
      ASSERT_EQ(out.bytes, fileOf(units, bigEndian));
    }
  }
  testing::MemoryOutput failing(0);
  Utf16Output utf16(failing, false);
  EXPECT_FALSE(utf16.write("k\r\n", 3));
}

}  // namespace
}  // namespace qarvel
