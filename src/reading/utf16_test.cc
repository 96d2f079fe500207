#include "reading/utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/windows_rules.h"
#include "reading/text_input.h"
#include "testing/memory_output.h"
#include "testing/reading_model.h"
#include "testing/utf16_text.h"

namespace qarvel {
namespace {

using testing::fileOf;
using testing::mixedUnits;

// A file in memory that counts the bytes read from it.
class CountingFile final : public RawInputFile {
 public:
  explicit CountingFile(std::string bytes) : file_(std::move(bytes)) {}
  int64_t readAt(uint64_t offset, char* buffer, size_t n) override {
    const int64_t got = file_.readAt(offset, buffer, n);
    if (got > 0) bytesRead += static_cast<uint64_t>(got);
    return got;
  }
  int64_t size() override { return file_.size(); }

  uint64_t bytesRead = 0;

 private:
  testing::MemoryFile file_;
};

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
      // A read from an earlier offset goes back.
      char first[4];
      ASSERT_EQ(utf8.readAt(0, first, 4), 4);
      EXPECT_EQ(std::string(first, 4), "line");
    }
  }
}

TEST(Utf16InputFileTest, GoesBackFromTheNearestCheckpoint) {
  std::u16string units;
  while (units.size() < 3 * Utf16InputFile::kFarSpacing / 2) units += mixedUnits();
  const std::string expected = windows::toUtf8(units);
  CountingFile file(fileOf(units, false));
  Utf16InputFile utf8(file, false);
  // Through once, in the reader's windows; then at offsets far and near
  // behind, some inside a character.
  constexpr size_t kWindow = 64 << 10;
  std::vector<char> buffer(kWindow);
  for (uint64_t at = 0; utf8.readAt(at, buffer.data(), kWindow) > 0; at += kWindow) {
  }
  EXPECT_EQ(utf8.fileBytesBefore(expected.size()), static_cast<uint64_t>(file.size()));
  std::mt19937 random(7);
  uint64_t last = expected.size();
  for (int i = 0; i < 200; ++i) {
    const bool near = i % 2 == 0;
    const uint64_t offset =
        near ? last - std::min<uint64_t>(last, random() % (3 * kWindow))
             : random() % expected.size();
    SCOPED_TRACE(offset);
    const size_t want = 1 + random() % 5000;
    const uint64_t before = file.bytesRead;
    const int64_t got = utf8.readAt(offset, buffer.data(), want);
    ASSERT_GE(got, 0);
    EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(got)), expected.substr(offset, want));
    // Never from the start: from a checkpoint at most kFarSpacing of the
    // file before, then what the read itself takes (a byte of the UTF-8
    // form may come from 2 of the file) in pieces of half a MiB at most.
    EXPECT_LE(file.bytesRead - before, Utf16InputFile::kFarSpacing + 2 * want + (512 << 10));
    last = offset + static_cast<uint64_t>(got);
    // Progress counts the file's bytes, in order.
    EXPECT_LE(utf8.fileBytesBefore(offset), utf8.fileBytesBefore(last));
  }
}

TEST(Utf16InputFileTest, CellsOverLinesAreReadAtMostTwice) {
  // Spreadsheet rows whose cells span lines, read as the runs read them:
  // each quote open at a line's end makes the reader look ahead and come
  // back.
  std::u16string units = u"k\tv\r\n";
  for (int i = 0; units.size() < 2'000'000; ++i) {
    const std::u16string n(1, static_cast<char16_t>(u'0' + i % 10));
    units += u"\"東京都 " + n + u"\n芝公園 " + n + u"\"\t" + n + n + u"\r\n";
  }
  const std::string bytes = fileOf(units, false);
  CountingFile file(bytes);
  Utf16InputFile utf8(file, false);
  TextInput in(utf8, Dialect{'\t', true}, &utf8);
  LineBuffer record;
  size_t records = 0;
  while (in.readRecord(record) == LineRead::LINE) {
    ++records;
    EXPECT_TRUE(records == 1 || record.spansLines());
  }
  EXPECT_EQ(records, static_cast<size_t>(std::count(units.begin(), units.end(), u'\t')));
  EXPECT_LE(file.bytesRead, 2 * bytes.size());
  EXPECT_EQ(in.progressGauge().at(static_cast<uint64_t>(in.tell())), in.progressTotal());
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
