#include "output/output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "keys/keys.h"
#include "main/status.h"
#include "order/order.h"
#include "records/records.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::openText;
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

// Collects what is written; fails from the `fail_at`-th write on.
class MemoryOutput final : public OutputFile {
 public:
  explicit MemoryOutput(int failAt = -1) : fail_at_(failAt) {}
  bool write(const char* data, size_t n) override {
    if (writes_++ == fail_at_) return false;
    bytes += std::string(data, n);
    return true;
  }
  std::string bytes;

 private:
  int fail_at_;
  int writes_ = 0;
};

// Loads `input` with one ascending text key on field "k" and sorts it.
std::unique_ptr<testing::OpenedText> loadSorted(const TempDir& dir,
                                      const std::string& input) {
  auto in = openText(dir, input);
  EXPECT_EQ(readTitleLine(*in), 0);
  keyCount = 1;
  EXPECT_EQ(parseSortKey("sUk", 0), 0);
  EXPECT_EQ(loadRecords(*in), 0);
  sortRecords();
  return in;
}

TEST(WriteSortedOutputTest, WritesTitleThenLinesInOrder) {
  TempDir dir;
  auto in = loadSorted(dir, "k\tv\r\nb\t2\r\n\r\na\r\t1\n");
  FileCopy back(in->file());
  back.take();
  MemoryOutput out;
  ASSERT_EQ(writeSortedOutput(TitleLine, SortEntries.data(), recordCount, back, out), 0);
  EXPECT_EQ(out.bytes, "k\tv\r\na\t1\r\nb\t2\r\n");
}

TEST(WriteSortedOutputTest, TitleAloneWhenNoRecords) {
  TempDir dir;
  auto in = loadSorted(dir, "k\n\n\r\n");
  FileCopy back(in->file());
  back.take();
  MemoryOutput out;
  ASSERT_EQ(writeSortedOutput(TitleLine, SortEntries.data(), recordCount, back, out), 0);
  EXPECT_EQ(out.bytes, "k\r\n");
}

TEST(WriteSortedOutputTest, AFailedWriteFails) {
  TempDir dir;
  auto in = loadSorted(dir, "k\nb\na\n");
  FileCopy back(in->file());
  back.take();
  MemoryOutput out(0);
  EXPECT_EQ(writeSortedOutput(TitleLine, SortEntries.data(), recordCount, back, out), ERR_OUTPUT_WRITE);
}

TEST(WriteSortedOutputTest, AChangedInputFails) {
  TempDir dir;
  loadSorted(dir, "k\nbbbb\naaaa\n");
  const std::vector<std::string> changed = {
      "k\nbbbb\naa",        // shrunk
      "k\nbb\nbb\naaaa\n",  // a line end moved into a line
      "k\nbbbb\na\x1a" "aa\n",
  };
  for (const std::string& bytes : changed) {
    SCOPED_TRACE(bytes);
    auto in = openText(dir, bytes);
    FileCopy back(in->file());
    back.take();
    MemoryOutput out;
    EXPECT_EQ(writeSortedOutput(TitleLine, SortEntries.data(), recordCount, back, out), ERR_COPY_READ);
  }
}

}  // namespace
}  // namespace qarvel
