#include "runs/runs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "order/order.h"
#include "output/output.h"
#include "records/records.h"
#include "runs/budget.h"
#include "testing/reading_model.h"
#include "testing/memory_output.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

// The tests' runs show no progress.
Progress quiet;

using testing::MemoryFile;
using testing::MemoryOutput;
using testing::TempDir;

// What sorting `input` by `keys` writes: in memory, or in runs within
// `budget` bytes, merging at most `fanIn` runs at once (0: in memory).
// Counts the runs in `runs`.
std::string sorted(const std::string& input, const std::vector<std::string>& keyArguments,
                   uint64_t budget, size_t fanIn, const TempDir& dir, size_t* runs = nullptr) {
  MemoryFile file(input);
  FileCopy copy(file);
  EXPECT_TRUE(copy.take());
  TextInput in(copy);
  LineBuffer title;
  EXPECT_EQ(readTitleLine(in, &title), 0);
  KeyTable keys;
  for (const std::string& key : keyArguments) {
    EXPECT_EQ(parseSortKey(key.c_str(), title.data(), &keys), 0);
  }
  MemoryOutput out;
  if (budget == 0) {
    RecordTable records;
    EXPECT_EQ(loadRecords(in, keys, &records, quiet), 0);
    sortRecords(keys, records, quiet);
    EXPECT_EQ(writeSortedOutput({title.data(), title.size()}, records, copy, out, quiet), 0);
  } else {
    RunSet set(keys, budget, dir.path("out.txt"), fanIn);
    EXPECT_EQ(set.load(in, quiet), 0);
    if (runs != nullptr) *runs = set.runCount();
    EXPECT_EQ(set.merge({title.data(), title.size()}, out, quiet), 0);
  }
  return out.bytes;
}

// Lines that tie often, on keys of every type, NaN and signed zeros
// among them, texts alike past the sort entries' key bytes, CRs inside
// lines, and now and then a long line.
std::string randomInput(std::mt19937& random, size_t lines) {
  static const std::vector<std::string> kNames = {
      "amy", "bob", "", "same-long-prefix-of-thirty-bytes-1", "same-long-prefix-of-thirty-bytes-2",
      "\x83\x41", "z"};
  static const std::vector<std::string> kNumbers = {"1", "-1", "0", "-0", "nan", "2.5", "1e300",
                                                   "x", "2147483648"};
  std::string input = "name\tage\tscore\tnote\r\n";
  for (size_t i = 0; i < lines; ++i) {
    input += kNames[random() % kNames.size()] + "\t" + kNumbers[random() % kNumbers.size()] +
             "\t" + kNumbers[random() % kNumbers.size()] + "\t" + std::to_string(i);
    if (random() % 50 == 0) {
      input += '\r';
      input.append(random() % 5000, 'n');
    }
    input += random() % 3 ? "\r\n" : "\n";
  }
  return input;
}

TEST(RunSetTest, AnyBudgetGivesTheOrderOfTheSortInMemory) {
  std::mt19937 random(25);
  const std::string input = randomInput(random, 20000);
  TempDir dir;
  const std::vector<std::vector<std::string>> keySets = {
      {"sUname", "lDage"}, {"dUscore"}, {"sDname", "dDage", "lUscore"}};
  for (const auto& keys : keySets) {
    SCOPED_TRACE(keys[0]);
    const std::string expected = sorted(input, keys, 0, 0, dir);
    struct Case {
      const char* name;
      uint64_t budget;
      size_t fanIn;
      size_t fewestRuns, mostRuns;
    };
    const std::vector<Case> cases = {
        {"one run", uint64_t{64} << 20, 16, 1, 1},
        {"a few runs", kMinimumBudget * 2, 16, 2, 16},
        {"more runs than one merge takes", kMinimumBudget, 2, 3, SIZE_MAX},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      size_t runs = 0;
      EXPECT_EQ(sorted(input, keys, c.budget, c.fanIn, dir, &runs), expected);
      EXPECT_GE(runs, c.fewestRuns);
      EXPECT_LE(runs, c.mostRuns);
    }
  }
  // Nothing is left in the folder.
  EXPECT_TRUE(dir.list().empty());
}

TEST(RunSetTest, TiesAcrossRunsKeepInputOrder) {
  // Every line alike on the key: the output is the input, whatever the
  // runs.
  std::string input = "k\tn\n";
  std::string expected = "k\tn\r\n";
  for (int i = 0; i < 30000; ++i) {
    const std::string line = "same\t" + std::to_string(i);
    input += line + "\n";
    expected += line + "\r\n";
  }
  TempDir dir;
  size_t runs = 0;
  EXPECT_EQ(sorted(input, {"sUk"}, kMinimumBudget, 3, dir, &runs), expected);
  EXPECT_GT(runs, 3u);
}

TEST(RunSetTest, ALineLongerThanTheBudget) {
  const std::string longLine = "b\t" + std::string(kMinimumBudget * 3, 'x');
  const std::string input = "k\tv\n" + longLine + "\na\t1\nc\t2\n";
  TempDir dir;
  EXPECT_EQ(sorted(input, {"sUk"}, kMinimumBudget, 16, dir),
            "k\tv\r\na\t1\r\n" + longLine + "\r\nc\t2\r\n");
}

TEST(RunSetTest, NoDataLines) {
  TempDir dir;
  size_t runs = 1;
  EXPECT_EQ(sorted("k\n\n\n", {"sUk"}, kMinimumBudget, 16, dir, &runs), "k\r\n");
  EXPECT_EQ(runs, 0u);
}

}  // namespace
}  // namespace qarvel
