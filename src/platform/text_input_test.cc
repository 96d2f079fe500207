#include "platform/text_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::MemoryFile;
using testing::openText;
using testing::TempDir;

using Line = testing::ModelLine;

// Every line readLine yields, then the position at the end of the data.
std::pair<std::vector<Line>, int64_t> readAll(TextInput& in, int size) {
  std::vector<Line> lines;
  std::vector<char> buffer(static_cast<size_t>(size));
  for (;;) {
    int64_t offset = in.tell();
    int firstNul = -2;
    int got = in.readLine(buffer.data(), size, &firstNul);
    EXPECT_GE(got, 0);
    if (got <= 0) return {lines, in.tell()};
    EXPECT_EQ(buffer[static_cast<size_t>(got)], '\0');
    std::string text(buffer.data(), got);
    size_t nul = text.find('\0');
    EXPECT_EQ(firstNul, nul == std::string::npos ? -1 : static_cast<int>(nul));
    lines.push_back({offset, text});
  }
}

struct ReadLineCase {
  const char* name;
  std::string bytes;
  int size;
  std::vector<Line> lines;
  int64_t end;
};

TEST(TextInputTest, ReadLineFollowsTheReadingRules) {
  const std::vector<ReadLineCase> cases = {
      {"empty file", "", 100, {}, 0},
      {"lf ends lines", "ab\ncd\n", 100, {{0, "ab\n"}, {3, "cd\n"}}, 6},
      {"last line without end", "ab\ncd", 100, {{0, "ab\n"}, {3, "cd"}}, 5},
      {"cr lf", "a\r\nb\r\n", 100, {{0, "a\n"}, {3, "b\n"}}, 6},
      {"cr anywhere", "\ra\rb\r\r\n", 100, {{0, "ab\n"}}, 7},
      {"lone cr is no line end", "a\rb\n", 100, {{0, "ab\n"}}, 4},
      {"only crs", "\r\r\r", 100, {}, 3},
      {"empty lines", "\n\r\n\n", 100, {{0, "\n"}, {1, "\n"}, {3, "\n"}}, 4},
      {"0x1a ends the data", "ab\ncd\x1a" "ef\n", 100,
       {{0, "ab\n"}, {3, "cd"}}, 5},
      {"0x1a first", "\x1a" "ab\n", 100, {}, 0},
      {"nul is data", std::string("a\0b\0\n", 5), 100,
       {{0, std::string("a\0b\0\n", 5)}}, 5},
      {"nul first, cr lf", std::string("\0\r\n", 3), 100,
       {{0, std::string("\0\n", 2)}}, 3},
      {"bounded read cuts", "abcde\n", 3,
       {{0, "ab"}, {2, "cd"}, {4, "e\n"}}, 6},
      {"bound counts text bytes only", "a\rbc\n", 3,
       {{0, "ab"}, {3, "c\n"}}, 5},
      {"cut just before the line end", "ab\r\ncd", 3,
       {{0, "ab"}, {2, "\n"}, {4, "cd"}}, 6},
      {"high bytes pass", "\x83\x5c\t\xff\n", 100, {{0, "\x83\x5c\t\xff\n"}},
       5},
  };
  TempDir dir;
  for (const ReadLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Read from the file in windows, and in place from a copy in memory.
    auto in = openText(dir, c.bytes);
    ASSERT_NE(in, nullptr);
    MemoryFile file(c.bytes);
    FileCopy copy(file);
    copy.take();
    auto held = std::make_unique<TextInput>(copy);
    for (TextInput* reader : {static_cast<TextInput*>(in.get()), held.get()}) {
      auto [lines, end] = readAll(*reader, c.size);
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(end, c.end);
    }
  }
}

// The model's lines and the position at the end of the data.
std::pair<std::vector<Line>, int64_t> modelReadAll(const std::string& bytes, int size) {
  size_t at = 0;
  std::vector<Line> lines = testing::modelReadLines(bytes, &at, static_cast<size_t>(size));
  return {lines, static_cast<int64_t>(at)};
}

TEST(TextInputTest, LinesAcrossReadWindowsMatchTheModel) {
  // Over 2 MiB of lines of every length, with CRs, so that lines, CR LF
  // pairs and cut points straddle the reader's 64 KiB windows.
  std::string bytes;
  unsigned seed = 12345;
  while (bytes.size() < (size_t{5} << 19)) {
    seed = seed * 1103515245 + 12345;
    size_t length = (seed >> 8) % 1500;
    for (size_t i = 0; i < length; ++i) {
      bytes += static_cast<char>('a' + (i + seed) % 26);
      if ((seed >> 4) % 97 == i) bytes += '\r';
      if ((seed >> 6) % 389 == i) bytes += '\0';
    }
    bytes += (seed >> 16) % 3 ? "\r\n" : "\n";
  }
  bytes += "tail";
  TempDir dir;
  for (int size : {1000, 5000}) {
    SCOPED_TRACE(size);
    auto in = openText(dir, bytes);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(readAll(*in, size), modelReadAll(bytes, size));
  }
}

// A file that grows once its size has been asked for: a copy taken of it
// holds only the bytes it had then.
class GrowingFile final : public RawInputFile {
 public:
  GrowingFile(std::string first, std::string more) : first_(first.size()), file_(first + more) {}
  int64_t readAt(uint64_t offset, char* buffer, size_t n) override {
    return file_.readAt(offset, buffer, n);
  }
  int64_t size() override {
    const int64_t size = asked_ ? file_.size() : static_cast<int64_t>(first_);
    asked_ = true;
    return size;
  }

 private:
  size_t first_;
  bool asked_ = false;
  MemoryFile file_;
};

TEST(TextInputTest, ReadingGoesOnInTheFileWhereTheCopyEnds) {
  const std::string bytes = "k\tv\r\nab\t1\r\ncd\t3\r\nfg\t5";
  // The copy ends between a CR and its LF, after a line, and inside one.
  for (size_t split : {10, 11, 12}) {
    SCOPED_TRACE(split);
    GrowingFile file(bytes.substr(0, split), bytes.substr(split));
    FileCopy copy(file);
    copy.take();
    ASSERT_EQ(copy.held(0).size(), split);
    auto in = std::make_unique<TextInput>(copy);
    EXPECT_EQ(readAll(*in, 1000), modelReadAll(bytes, 1000));
    char scratch[1000];
    std::string_view text;
    ASSERT_TRUE(copy.readTextAt(11, 4, scratch, &text));
    EXPECT_EQ(text, "cd\t3");
  }
}

struct ReadTextAtCase {
  const char* name;
  std::string bytes;
  int64_t offset;
  int length;
  bool ok;
  std::string text;
};

// A file read at offsets that cannot tell its size.
class NoSizeFile final : public RawInputFile {
 public:
  explicit NoSizeFile(std::string bytes) : file_(std::move(bytes)) {}
  int64_t readAt(uint64_t offset, char* buffer, size_t n) override {
    return file_.readAt(offset, buffer, n);
  }
  int64_t size() override { return -1; }

 private:
  MemoryFile file_;
};

TEST(FileCopyTest, ReadsLineTextBack) {
  const std::string sample = "name\tage\r\nbob\t30\r\n\r\namy\t25";
  const std::vector<ReadTextAtCase> cases = {
      {"first line", sample, 0, 8, true, "name\tage"},
      {"middle line", sample, 10, 6, true, "bob\t30"},
      {"last line without end", sample, 20, 6, true, "amy\t25"},
      {"crs inside are skipped", "x\ra\r\rbc\r\n", 1, 3, true, "abc"},
      {"a cr first is skipped", "\rabc", 0, 3, true, "abc"},
      {"past the end", sample, 20, 7, false, ""},
      {"offset beyond the file", sample, 100, 1, false, ""},
      {"an lf within", "ab\ncd", 0, 4, false, ""},
      {"0x1a within", "ab\x1a" "cd", 0, 4, false, ""},
  };
  for (const ReadTextAtCase& c : cases) {
    SCOPED_TRACE(c.name);
    // From the copy of the file, and straight from the file when there is
    // none (a file whose size cannot be told gets no copy).
    MemoryFile copied(c.bytes);
    NoSizeFile uncopied(c.bytes);
    for (RawInputFile* file : {static_cast<RawInputFile*>(&copied),
                               static_cast<RawInputFile*>(&uncopied)}) {
      FileCopy back(*file);
      back.take();
      char scratch[1000];
      std::string_view text;
      ASSERT_EQ(back.readTextAt(c.offset, c.length, scratch, &text), c.ok);
      if (c.ok) {
        EXPECT_EQ(text, c.text);
      }
    }
  }
}

TEST(FileCopyTest, ALongLineWithManyCrsReadsFromTheFile) {
  std::string line;
  for (int i = 0; i < 999; ++i) line += std::string(i % 3 ? "" : "\r") + "x";
  NoSizeFile file("k\n" + line + "\n");
  FileCopy back(file);
  back.take();
  char scratch[1000];
  std::string_view text;
  ASSERT_TRUE(back.readTextAt(2, 999, scratch, &text));
  EXPECT_EQ(text, std::string(999, 'x'));
}

}  // namespace
}  // namespace qarvel
