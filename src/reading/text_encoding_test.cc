/*
 * Runs textEncodingOf over small files built in memory and checks which text encoding it settles
 * on. A table pairs each byte string and declared encoding with the expected answer, and one loop
 * puts every row through a fresh MemoryFile. A separate file type whose reads fail covers the
 * error path, which no byte string can reach.
 */
#include "reading/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/reading_model.h"

namespace qarvel {
namespace {

// 氏名 and ア in each encoding.
const std::string kNameSjis = "\x8E\x81\x96\xBC";
const std::string kNameUtf8 = "\xE6\xB0\x8F\xE5\x90\x8D";
// Three bytes, so a read can end inside it: after 65535 ASCII bytes, the first read takes only E3,
// which must be carried over to meet 82 A2.
const std::string kAUtf8 = "\xE3\x82\xA2";

TEST(TextEncodingTest, DecidesByTheFirstBytesPastAscii) {
  // Far shorter than the sample, so bytes placed after it still count: behind the six-byte UTF-8
  // name, the Shift_JIS name starts at 106, well before 65536.
  const std::string ascii(100, 'a');
  // A UTF-8 character that the first read cuts, at 65535..65537.
  const std::string cutByRead = std::string((64 << 10) - 1, 'a') + kAUtf8 + kNameSjis;
  struct Case {
    const char* name;
    std::string bytes;
    Encoding encoding;
    TextEncoding expected;
  };
  // The sample runs from the first high byte, not from the file's start. With the UTF-8 name at 0
  // it ends at 65536, so Shift_JIS at 65542 goes unseen.
  const Case cases[] = {
      {"UTF-16 is read as UTF-8", kNameSjis, Encoding::UTF16LE, TextEncoding::UTF8},
      {"the UTF-8 mark", "\xEF\xBB\xBF" + kNameSjis, Encoding::BYTES, TextEncoding::UTF8},
      {"ASCII alone", ascii + "\n" + ascii, Encoding::BYTES, TextEncoding::SHIFT_JIS},
      {"empty", "", Encoding::BYTES, TextEncoding::SHIFT_JIS},
      {"UTF-8 title", kNameUtf8 + "\tx\nb\ta\n", Encoding::BYTES, TextEncoding::UTF8},
      {"Shift_JIS title", kNameSjis + "\tx\nb\ta\n", Encoding::BYTES, TextEncoding::SHIFT_JIS},
      {"Shift_JIS after UTF-8, in the sample", kNameUtf8 + ascii + kNameSjis, Encoding::BYTES,
       TextEncoding::SHIFT_JIS},
      {"Shift_JIS first in the data", ascii + "\n" + kNameSjis + "\n", Encoding::BYTES,
       TextEncoding::SHIFT_JIS},
      {"Shift_JIS past the sample", kNameUtf8 + std::string(kEncodingSample, 'a') + kNameSjis,
       Encoding::BYTES, TextEncoding::UTF8},
      {"Shift_JIS past the data's end", kNameUtf8 + "\x1A" + kNameSjis, Encoding::BYTES,
       TextEncoding::UTF8},
      {"ASCII, then Shift_JIS past the data's end", ascii + "\x1A" + kNameSjis, Encoding::BYTES,
       TextEncoding::SHIFT_JIS},
      {"UTF-8 cut by the data's end", kNameUtf8 + "\xE3\x82", Encoding::BYTES,
       TextEncoding::UTF8},
      {"a lead byte alone", kNameUtf8 + "\xE3" + ascii, Encoding::BYTES,
       TextEncoding::SHIFT_JIS},
      {"UTF-8 cut by a read, then Shift_JIS", cutByRead, Encoding::BYTES,
       TextEncoding::SHIFT_JIS},
      {"UTF-8 cut by a read", std::string((64 << 10) - 1, 'a') + kAUtf8 + kNameUtf8,
       Encoding::BYTES, TextEncoding::UTF8},
  };
  for (const Case& c : cases) {
    testing::MemoryFile file(c.bytes);
    EXPECT_EQ(textEncodingOf(file, c.encoding), c.expected) << c.name;
  }
}

// A file that cannot be read.
class UnreadableFile final : public RawInputFile {
 public:
  // A negative count means failure; 0 would read as an empty file.
  int64_t readAt(uint64_t, char*, size_t) override { return -1; }
  int64_t size() override { return 10; }
};

TEST(TextEncodingTest, AnUnreadableFileIsShiftJis) {
  UnreadableFile file;
  // BYTES is needed here: any other encoding is answered UTF8 before the file is read.
  EXPECT_EQ(textEncodingOf(file, Encoding::BYTES), TextEncoding::SHIFT_JIS);
}

}  // namespace
}  // namespace qarvel
