#include "reading/text_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::MemoryFile;
using testing::textAt;
using testing::openText;
using testing::TempDir;

using Line = testing::ModelLine;

// Every line readLine yields, then the position at the end of the data.
std::pair<std::vector<Line>, int64_t> readAll(TextInput& in) {
  std::vector<Line> lines;
  LineBuffer line;
  for (;;) {
    int64_t offset = in.tell();
    LineRead got = in.readLine(line);
    if (got != LineRead::LINE) {
      EXPECT_EQ(got, LineRead::END_OF_DATA);
      EXPECT_EQ(line.size(), 0u);
      return {lines, in.tell()};
    }
    EXPECT_EQ(line.data()[line.size()], '\0');
    lines.push_back({offset, std::string(line.data(), line.size())});
  }
}

struct ReadLineCase {
  const char* name;
  std::string bytes;
  std::vector<Line> lines;
  int64_t end;
};

TEST(TextInputTest, ReadLineFollowsTheReadingRules) {
  const std::vector<ReadLineCase> cases = {
      {"empty file", "", {}, 0},
      {"lf ends lines", "ab\ncd\n", {{0, "ab\n"}, {3, "cd\n"}}, 6},
      {"last line without end", "ab\ncd", {{0, "ab\n"}, {3, "cd"}}, 5},
      {"cr lf", "a\r\nb\r\n", {{0, "a\n"}, {3, "b\n"}}, 6},
      {"cr anywhere", "\ra\rb\r\r\n", {{0, "ab\n"}}, 7},
      {"lone cr is no line end", "a\rb\n", {{0, "ab\n"}}, 4},
      {"only crs", "\r\r\r", {}, 3},
      {"empty lines", "\n\r\n\n", {{0, "\n"}, {1, "\n"}, {3, "\n"}}, 4},
      {"0x1a ends the data", "ab\ncd\x1a" "ef\n",
       {{0, "ab\n"}, {3, "cd"}}, 5},
      {"0x1a first", "\x1a" "ab\n", {}, 0},
      {"nul is data", std::string("a\0b\0\n", 5),
       {{0, std::string("a\0b\0\n", 5)}}, 5},
      {"nul first, cr lf", std::string("\0\r\n", 3),
       {{0, std::string("\0\n", 2)}}, 3},
      {"long lines whole", std::string(70000, 'x') + "\r\n" + std::string(200000, 'y'),
       {{0, std::string(70000, 'x') + "\n"}, {70002, std::string(200000, 'y')}}, 270002},
      {"high bytes pass", "\x83\x5c\t\xff\n", {{0, "\x83\x5c\t\xff\n"}},
       5},
  };
  TempDir dir;
  for (const ReadLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Read from the file in windows, and in place from a copy in memory.
    auto in = openText(dir, c.bytes);
    ASSERT_NE(in, nullptr);
    MemoryFile file(c.bytes);
    HeldInput copy(file);
    copy.take();
    auto held = std::make_unique<TextInput>(copy);
    for (TextInput* reader : {static_cast<TextInput*>(in.get()), held.get()}) {
      auto [lines, end] = readAll(*reader);
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(end, c.end);
    }
  }
}

// The model's lines and the position at the end of the data.
std::pair<std::vector<Line>, int64_t> modelReadAll(const std::string& bytes) {
  size_t at = 0;
  std::vector<Line> lines = testing::modelReadLines(bytes, &at);
  return {lines, static_cast<int64_t>(at)};
}

TEST(TextInputTest, LinesAcrossReadWindowsMatchTheModel) {
  // Over 2 MiB of lines of every length, with CRs, so that lines, CR LF
  // pairs and cut points straddle the reader's 64 KiB windows.
  std::string bytes;
  unsigned seed = 12345;
  while (bytes.size() < (size_t{5} << 19)) {
    seed = seed * 1103515245 + 12345;
    // Now and then a line longer than a window.
    size_t length = (seed >> 8) % 97 == 0 ? 100000 + (seed >> 12) % 100000 : (seed >> 8) % 1500;
    for (size_t i = 0; i < length; ++i) {
      bytes += static_cast<char>('a' + (i + seed) % 26);
      if ((seed >> 4) % 97 == i) bytes += '\r';
      if ((seed >> 6) % 389 == i) bytes += '\0';
    }
    bytes += (seed >> 16) % 3 ? "\r\n" : "\n";
  }
  bytes += "tail";
  TempDir dir;
  auto in = openText(dir, bytes);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(readAll(*in), modelReadAll(bytes));
}

TEST(LineBufferTest, CutToTextKeepsWhatComesBeforeANulOrTheLineEnd) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ab\n", "ab"}, {"ab", "ab"}, {"\n", ""},
      {std::string("a\0b\n", 4), "a"}, {std::string("\0\n", 2), ""},
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(bytes);
    MemoryFile file(bytes);
    TextInput in(file);
    LineBuffer line;
    ASSERT_EQ(in.readLine(line), LineRead::LINE);
    EXPECT_EQ(line.cutToText(), text.size());
    EXPECT_EQ(std::string(line.data()), text);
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

TEST(HeldInputTest, TheCopyIsTheInputAsItWasWhenTaken) {
  const std::string bytes = "k\tv\r\nab\t1\r\ncd\t3\r\nfg\t5";
  // The copy ends between a CR and its LF, after a line, and inside one.
  for (size_t split : {10, 11, 12}) {
    SCOPED_TRACE(split);
    GrowingFile file(bytes.substr(0, split), bytes.substr(split));
    HeldInput copy(file);
    ASSERT_TRUE(copy.take());
    ASSERT_EQ(copy.held(0).size(), split);
    TextInput in(copy);
    EXPECT_EQ(readAll(in), modelReadAll(bytes.substr(0, split)));
  }
}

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

TEST(HeldInputTest, ReadsLineTextBack) {
  const std::string sample = "name\tage\r\nbob\t30\r\n\r\namy\t25";
  const std::vector<std::tuple<const char*, std::string, uint64_t, std::string>> cases = {
      {"first line", sample, 0, "name\tage"},
      {"middle line", sample, 10, "bob\t30"},
      {"last line without end", sample, 20, "amy\t25"},
      {"crs inside are skipped", "x\ra\r\rbc\r\n", 1, "abc"},
      {"a cr first is skipped", "\rabc", 0, "abc"},
      {"nul ends the text", std::string("ab\0cd\n", 6), 0, "ab"},
      {"0x1a ends the text", "ab\x1a" "cd", 0, "ab"},
      {"offset beyond the copy", sample, 100, ""},
  };
  for (const auto& [name, bytes, offset, text] : cases) {
    SCOPED_TRACE(name);
    MemoryFile file(bytes);
    HeldInput copy(file);
    ASSERT_TRUE(copy.take());
    EXPECT_EQ(textAt(copy, offset), text);
  }
}

TEST(HeldInputTest, NoCopyOfAFileWhoseSizeCannotBeTold) {
  NoSizeFile file("k\nv\n");
  HeldInput copy(file);
  EXPECT_FALSE(copy.take());
  // Reads still go to the file.
  TextInput in(copy);
  EXPECT_EQ(readAll(in), modelReadAll("k\nv\n"));
}

}  // namespace
}  // namespace qarvel

namespace qarvel {
namespace {

TEST(CountLineEndsTest, CountsEveryLf) {
  // Past the 255 blocks a count lane holds, every byte an LF among them,
  // and tails shorter than a block.
  std::string bytes;
  for (size_t i = 0; i < 10000; ++i) bytes += (i * 7919 % 13 == 0) ? '\n' : 'x';
  const std::vector<std::string> cases = {
      "", "\n", "abc", std::string(5000, '\n'), std::string(4081, '\n') + "x", bytes,
      bytes.substr(3, 4093)};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(countLineEnds(text),
              static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
  }
}

}  // namespace
}  // namespace qarvel
