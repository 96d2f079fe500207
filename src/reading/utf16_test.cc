#include "reading/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_rules.h"
#include "testing/memory_output.h"
#include "testing/reading_model.h"
#include "testing/utf16_text.h"

namespace qarvel {
namespace {

using testing::fileOf;
using testing::mixedUnits;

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

}  // namespace
}  // namespace qarvel
