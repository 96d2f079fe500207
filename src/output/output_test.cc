#include "output/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "keys/keys.h"
#include "status/status.h"
#include "order/order.h"
#include "records/records.h"
#include "testing/quiet_progress.h"
#include "testing/reading_model.h"
#include "testing/memory_output.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

// The tests' runs show no progress.
using testing::quiet;

using testing::openText;
using testing::MemoryOutput;
using testing::TempDir;

TEST(CheckOutputAbsentTest, AnythingAtThePathCounts) {
  TempDir dir;
  dir.write("file.txt", "keep");
  EXPECT_EQ(checkOutputAbsent(dir.path("file.txt").c_str()), ERR_OUTPUT_EXISTS);
  EXPECT_EQ(checkOutputAbsent(dir.path("").c_str()), ERR_OUTPUT_EXISTS);
  EXPECT_EQ(checkOutputAbsent(dir.path("new.txt").c_str()), 0);
  EXPECT_EQ(checkOutputAbsent(dir.path("no/such/dir.txt").c_str()), 0);
  EXPECT_EQ(dir.read("file.txt"), "keep");
}

// An input held in memory, loaded with one ascending text key on field
// "k" and sorted.
class Sorted {
 public:
  explicit Sorted(std::string input, Dialect dialect = {})
      : file_(std::move(input)), copy_(file_), dialect_(dialect) {
    EXPECT_TRUE(copy_.take());
    TextInput in(copy_, dialect);
    EXPECT_EQ(readTitleLine(in, &title_), 0);
    TitleFields fields;
    EXPECT_TRUE(fields.read(title_, dialect));
    EXPECT_EQ(parseSortKey("sUk", fields, &keys_), 0);
    EXPECT_EQ(loadRecords(in, keys_, TextEncoding::SHIFT_JIS, &records_, quiet), 0);
    sortRecords(keys_, records_, quiet);
  }

  Status write(OutputFile& out) {
    return writeSortedOutput({title_.data(), title_.size()}, records_, copy_, dialect_, out,
                             quiet);
  }

 private:
  testing::MemoryFile file_;
  HeldInput copy_;
  const Dialect dialect_;
  LineBuffer title_;
  KeyTable keys_;
  RecordTable records_;
};

TEST(WriteSortedOutputTest, WritesTitleThenLinesInOrder) {
  const std::string longLine = std::string(100000, 'x');
  std::string crs;
  for (int i = 0; i < 70000; ++i) crs += "c\r";
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"crs dropped", "k\tv\r\nb\t2\r\n\r\na\r\t1\n", "k\tv\r\na\t1\r\nb\t2\r\n"},
      {"title alone", "k\n\n\r\n", "k\r\n"},
      {"a line's text ends at nul, 0x1a or the end",
       std::string("k\nb\0zz\nc\na\x1ax\n", 14), "k\r\na\r\nb\r\nc\r\n"},
      {"lines longer than the output's buffer", "k\n" + longLine + "\n" + crs + "\na\n",
       "k\r\na\r\n" + std::string(70000, 'c') + "\r\n" + longLine + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryOutput out;
    ASSERT_EQ(Sorted(c.input).write(out), 0);
    EXPECT_EQ(out.bytes, c.output);
  }
}

TEST(WriteSortedOutputTest, RecordsThatSpanLinesComeOutWhole) {
  struct Case {
    const char* name;
    std::string input;
    Dialect dialect;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"tab-separated", "k\tv\r\n\"b\r\nb\"\t\"2\n\"\r\na\t1\r\n", Dialect{},
       "k\tv\r\na\t1\r\n\"b\nb\"\t\"2\n\"\r\n"},
      {"comma-separated, quoted title", "\"k\",v\n\"c\nc\",3\nb,\"2\n2\"\na,1",
       Dialect{',', true}, "\"k\",v\r\na,1\r\nb,\"2\n2\"\r\n\"c\nc\",3\r\n"},
      {"quoting off", "k\n\"b\n\"a\n", Dialect{'\t', false}, "k\r\n\"a\r\n\"b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryOutput out;
    ASSERT_EQ(Sorted(c.input, c.dialect).write(out), 0);
    EXPECT_EQ(out.bytes, c.output);
  }
}

TEST(WriteSortedOutputTest, ManyBlocksOfLinesComeOutInOrder) {
  // Lines of many lengths, in an order far from sorted, one of them longer
  // than any buffer; written in blocks, on more than one thread.
  std::vector<std::string> lines;
  for (int i = 0; i < 30000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%05d", (i * 7919) % 30000);
    lines.push_back(std::string(key) + "\t" + std::string(i % 300, 'f'));
    // Some records span lines.
    if (i % 7 == 0) lines.back() += "\t\"x\n" + std::string(i % 50, 'y') + "\"";
  }
  lines[12345] += std::string(300000, 'g');
  std::string input = "k\tf\n", output = "k\tf\r\n";
  for (const std::string& line : lines) input += line + "\n";
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) output += line + "\r\n";
  MemoryOutput out;
  ASSERT_EQ(Sorted(input).write(out), 0);
  EXPECT_TRUE(out.bytes == output);
}

// Fails its write `failAt` (from 0), noting a full disk on the thread that
// writes it.
class DiskFullAt final : public OutputFile {
 public:
  explicit DiskFullAt(int failAt) : failAt_(failAt) {}
  bool write(const char* /*data*/, size_t /*n*/) override {
    if (writes_++ != failAt_) return true;
    noteSystemFailure({SystemFailure::Kind::DISK_FULL, 28});
    return false;
  }

 private:
  const int failAt_;
  std::atomic<int> writes_{0};
};

TEST(WriteSortedOutputTest, AFailedWriteFailsWithItsReason) {
  // A block of lines a write: the second thread, where there is one,
  // writes every other block, and the reason for its failure is the
  // caller's to report, not the caller's own last failure.
  std::string input = "k\n";
  for (int i = 0; i < 20000; ++i) input += "line\n";  // more than one block
  for (int failAt : {0, 1, 3}) {
    SCOPED_TRACE(failAt);
    DiskFullAt out(failAt);
    noteSystemFailure({SystemFailure::Kind::NOT_FOUND, 2});
    EXPECT_EQ(Sorted(input).write(out), ERR_OUTPUT_WRITE);
    EXPECT_EQ(lastSystemFailure().kind, SystemFailure::Kind::DISK_FULL);
  }
}

}  // namespace
}  // namespace qarvel
