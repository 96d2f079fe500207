#include "runs/runs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "order/order.h"
#include "output/output.h"
#include "records/records.h"
#include "runs/budget.h"
#include "testing/faulty_files.h"
#include "testing/quiet_progress.h"
#include "testing/reading_model.h"
#include "testing/memory_output.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

// The tests' runs show no progress.
using testing::quiet;

using testing::MemoryFile;
using testing::MemoryOutput;
using testing::TempDir;

// What sorting `input` by `keys` writes: in memory, or in runs within
// `budget` bytes, merging at most `fanIn` runs at once (0: in memory).
// Counts the runs in `runs`.
std::string sorted(const std::string& input, const std::vector<std::string>& keyArguments,
                   uint64_t budget, size_t fanIn, const TempDir& dir, size_t* runs = nullptr,
                   Dialect dialect = {}) {
  MemoryFile file(input);
  HeldInput copy(file);
  EXPECT_TRUE(copy.take());
  TextInput in(copy, dialect);
  LineBuffer title;
  EXPECT_EQ(readTitleLine(in, &title), 0);
  TitleFields fields;
  EXPECT_TRUE(fields.read(title, dialect));
  KeyTable keys;
  for (const std::string& key : keyArguments) {
    EXPECT_EQ(parseSortKey(key.c_str(), fields, &keys), 0);
  }
  MemoryOutput out;
  if (budget == 0) {
    RecordTable records;
    EXPECT_EQ(loadRecords(in, keys, TextEncoding::SHIFT_JIS, &records, quiet), 0);
    sortRecords(keys, records, quiet);
    EXPECT_EQ(writeSortedOutput({title.data(), title.size()}, records, copy, dialect, out, quiet),
              0);
  } else {
    RunSet set(keys, budget, dir.path(""), fanIn);
    EXPECT_EQ(set.load(in, TextEncoding::SHIFT_JIS, quiet), 0);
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

// A spreadsheet's file: quoted cells, some holding line ends, separators
// and quotes, numbers written with thousands separators, quotes that are
// not well formed; separated by `separator`.
std::string spreadsheetInput(std::mt19937& random, size_t records, char separator) {
  static const std::vector<std::string> kNames = {
      "amy", "\"bob\"", "\"b\nob\"", "\"say \"\"hi\"\"\"", "\"x\r\ny\"", "\"open", "12\"",
      "\"a\tb\"", "\"a,b\"", "\"\""};
  static const std::vector<std::string> kNumbers = {"1", "\"1,234\"", "\"\\1,000\"", "-5",
                                                   "\"(2,000)\"", "\"\t7\"", "x"};
  const std::string s(1, separator);
  std::string input = "\"name\"" + s + "age" + s + "\"no\nte\"\r\n";
  for (size_t i = 0; i < records; ++i) {
    input += kNames[random() % kNames.size()] + s + kNumbers[random() % kNumbers.size()] + s +
             "\"" + std::to_string(i) + (random() % 4 ? "" : "\n...") + "\"";
    input += random() % 3 ? "\r\n" : "\n";
  }
  return input;
}

TEST(RunSetTest, SpreadsheetFilesSortAsInMemory) {
  std::mt19937 random(31);
  TempDir dir;
  for (const Dialect dialect : {Dialect{'\t', true}, Dialect{',', true}, Dialect{',', false}}) {
    SCOPED_TRACE(dialect.separator);
    SCOPED_TRACE(dialect.quoting);
    const std::string input = spreadsheetInput(random, 20000, dialect.separator);
    const std::vector<std::string> keys = {dialect.quoting ? "sUname" : "sU\"name\"", "lDage"};
    const std::string expected = sorted(input, keys, 0, 0, dir, nullptr, dialect);
    size_t runs = 0;
    EXPECT_EQ(sorted(input, keys, kMinimumBudget, 4, dir, &runs, dialect), expected);
    EXPECT_GT(runs, 4u);
  }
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

TEST(RunSetTest, LongLinesPassThroughMergesOfMergesInPieces) {
  // Lines about the readers' 64 KiB buffer long, on either side of it, and
  // far longer, among short ones: a merge holds no long line whole but
  // hands it on in pieces, to the output and to the runs of later rounds.
  std::mt19937 random(31);
  const size_t kK = 1024;
  const std::vector<size_t> sizes = {5, 64 * kK - 40, 64 * kK - 12, 64 * kK, 64 * kK + 1,
                                     200 * kK, 700 * kK};
  std::string input = "k\tv\n";
  for (int i = 0; i < 300; ++i) {
    const size_t size = i % 4 ? 9 : sizes[random() % sizes.size()];
    input += std::to_string(random() % 50) + "\t" +
             std::string(size, static_cast<char>('a' + random() % 26)) + "\n";
  }
  TempDir dir;
  const std::string expected = sorted(input, {"lDk"}, 0, 0, dir);
  for (size_t fanIn : {size_t{2}, size_t{16}}) {
    SCOPED_TRACE(fanIn);
    size_t runs = 0;
    EXPECT_EQ(sorted(input, {"lDk"}, kMinimumBudget, fanIn, dir, &runs), expected);
    EXPECT_GT(runs, fanIn);
  }
  EXPECT_TRUE(dir.list().empty());
}

TEST(RunSetTest, TheMergeShowsOneFigureOverEveryRoundThenTheWriting) {
  // Enough runs for three rounds of merges of three, whose progress is
  // shown at every look.
  std::string input = "k\tn\n";
  for (int i = 0; i < 200000; ++i) input += std::to_string(i * 7919 % 200000) + "\tnote\n";
  MemoryFile file(input);
  TextInput in(file);
  LineBuffer title;
  ASSERT_EQ(readTitleLine(in, &title), 0);
  KeyTable keys;
  ASSERT_EQ(parseSortKey("lUk", TitleFields("k\tn"), &keys), 0);
  TempDir dir;
  RunSet set(keys, kMinimumBudget, dir.path(""), 3);
  ASSERT_EQ(set.load(in, TextEncoding::SHIFT_JIS, quiet), 0);
  ASSERT_GT(set.runCount(), 27u);

  std::vector<std::string> shown;
  Progress::Clock::time_point now{};
  Progress progress([&](std::string_view text) { shown.emplace_back(text); },
                    std::chrono::seconds(1), TextForm::UTF8, Language::ENGLISH,
                    [&] { return now += std::chrono::seconds(1); });
  MemoryOutput out;
  ASSERT_EQ(set.merge({title.data(), title.size()}, out, progress), 0);
  // Each line shown: the stage, and its figure.
  std::vector<std::pair<std::string, int>> figures;
  for (const std::string& text : shown) {
    const size_t space = text.find(' ', 9);
    figures.emplace_back(text.substr(9, space - 9), std::stoi(text.substr(space + 1)));
  }
  ASSERT_GT(figures.size(), 20u);
  EXPECT_EQ(figures.front().first, "merging");
  EXPECT_EQ(figures.back().first, "writing");
  for (size_t i = 1; i < figures.size(); ++i) {
    if (figures[i].first == figures[i - 1].first) {
      EXPECT_GE(figures[i].second, figures[i - 1].second) << figures[i].first << " went back";
    } else {
      EXPECT_EQ(figures[i].first, "writing") << "merging again after writing";
    }
  }
}

TEST(RunSetTest, NoDataLines) {
  TempDir dir;
  size_t runs = 1;
  EXPECT_EQ(sorted("k\n\n\n", {"sUk"}, kMinimumBudget, 16, dir, &runs), "k\r\n");
  EXPECT_EQ(runs, 0u);
}

}  // namespace
}  // namespace qarvel

namespace qarvel {
namespace {

// Sorts `input` by "sUname" in runs within the least budget, merging two
// runs at a time (so that the merges make run files too), through run
// files that fail as `plan` says, into an output that fails at its write
// `outputFailsAt`, or where it would take more than `outputFailsPast`
// bytes. Returns the status of the load, or else of the merge.
Status sortWithFaults(const std::string& input, testing::FaultPlan plan, int outputFailsAt,
                      const TempDir& dir, int* made = nullptr,
                      size_t outputFailsPast = SIZE_MAX) {
  MemoryFile file(input);
  TextInput in(file);
  LineBuffer title;
  EXPECT_EQ(readTitleLine(in, &title), 0);
  TitleFields fields;
  EXPECT_TRUE(fields.read(title, Dialect{}));
  KeyTable keys;
  EXPECT_EQ(parseSortKey("sUname", fields, &keys), 0);
  testing::FaultyFiles files(plan);
  RunSet set(keys, kMinimumBudget, dir.path(""), 2, files);
  MemoryOutput out(outputFailsAt, outputFailsPast);
  Status status = set.load(in, TextEncoding::SHIFT_JIS, quiet);
  if (status == SUCCESS) status = set.merge({title.data(), title.size()}, out, quiet);
  if (made != nullptr) *made = files.made();
  return status;
}

// On one thread, and with runs and the output written behind on a second.
class RunFileFaultsTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { holdToOneThread(GetParam()); }
  void TearDown() override { holdToOneThread(false); }
};

TEST_P(RunFileFaultsTest, EachFailureIsItsStatusAndNothingIsLeft) {
  std::mt19937 random(41);
  const std::string input = randomInput(random, 20000);
  TempDir dir;
  // How many run files the load makes, and the whole sort.
  int made = 0;
  ASSERT_EQ(sortWithFaults(input, {}, -1, dir, &made), SUCCESS);
  size_t runs = 0;
  sorted(input, {"sUname"}, kMinimumBudget, 2, dir, &runs);
  const int loaded = static_cast<int>(runs);
  ASSERT_GT(made, loaded + 1);  // merges of merges
  struct Case {
    const char* name;
    testing::FaultPlan plan;
    int outputFailsAt;
    Status expected;
  };
  const std::vector<Case> cases = {
      {"the first run file cannot be made", {0, -1, -1}, -1, ERR_RUNS_OPEN},
      {"a merge's run file cannot be made", {loaded, -1, -1}, -1, ERR_RUNS_OPEN},
      {"the disk fills in the first run", {-1, 1000, -1}, -1, ERR_OUTPUT_WRITE},
      {"the disk fills in a later run", {-1, 300000, -1}, -1, ERR_OUTPUT_WRITE},
      {"a run cannot be read back at once", {-1, -1, 0}, -1, ERR_READ},
      {"a run cannot be read back part way", {-1, -1, 200000}, -1, ERR_READ},
      {"the output's first write fails", {}, 0, ERR_OUTPUT_WRITE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sortWithFaults(input, c.plan, c.outputFailsAt, dir), c.expected);
    EXPECT_TRUE(dir.list().empty());
  }
  // The disk fills part way through the output: in whichever write the
  // output is gathered into.
  EXPECT_EQ(sortWithFaults(input, {}, -1, dir, nullptr, input.size() / 2), ERR_OUTPUT_WRITE);
  EXPECT_TRUE(dir.list().empty());
}

INSTANTIATE_TEST_SUITE_P(Threads, RunFileFaultsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OneThread" : "TwoThreads";
                         });

}  // namespace
}  // namespace qarvel
