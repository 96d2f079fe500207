/*
 * Drives the progress line with a clock the test moves and collects what it writes in a list, so
 * delays and exact bytes are checked without waiting or a terminal. The line's text is checked by
 * itself first, then the path from a report through the clock check to the write, and the blanks
 * written when the line is cleared.
 */
#include "progress/progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/shift_jis.h"

namespace qarvel {
namespace {

TEST(ProgressLineTest, StageInTheUsersLanguageAndPercent) {
  struct Case {
    Stage stage;
    uint64_t done;
    uint64_t total;
    Language language;
    std::string line;
  };
  // With a total of 0 no figure follows the label; 12 of 10 is held at 100%.
  const std::vector<Case> cases = {
      {Stage::READING, 1, 4, Language::ENGLISH, "qarvel: reading 25%"},
      {Stage::SORTING, 0, 0, Language::ENGLISH, "qarvel: sorting"},
      {Stage::MERGING, 9, 10, Language::ENGLISH, "qarvel: merging 90%"},
      {Stage::WRITING, 12, 10, Language::ENGLISH, "qarvel: writing 100%"},
      {Stage::READING, 1, 4, Language::JAPANESE, "qarvel: 読み込み 25%"},
      {Stage::SORTING, 0, 0, Language::JAPANESE, "qarvel: 並べ替え"},
      {Stage::MERGING, 9, 10, Language::JAPANESE, "qarvel: マージ 90%"},
      {Stage::WRITING, 12, 10, Language::JAPANESE, "qarvel: 書き出し 100%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(progressLine(c.stage, c.done, c.total, TextForm::UTF8, c.language), c.line);
    // The same text where standard error takes Shift_JIS.
    EXPECT_EQ(testing::fromShiftJis(
                  progressLine(c.stage, c.done, c.total, TextForm::SHIFT_JIS, c.language)),
              c.line);
  }
}

// A progress shown through `written`, on a clock the test moves.
struct Shown {
  // Order matters: the constructor of `progress` reads `now`, and its destructor may still write
  // to `written`, so both must be declared before it.
  std::vector<std::string> written;
  Progress::Clock::time_point now{};
  Progress progress{[this](std::string_view text) { written.emplace_back(text); },
                    std::chrono::seconds(1), TextForm::UTF8, Language::ENGLISH,
                    [this] { return now; }};
};

TEST(ProgressTest, ShownAfterTheDelayThenCleared) {
  Shown shown;
  // The starting stage is READING, so this call only counts down and does not look at the clock.
  shown.progress.report(Stage::READING, 10, 100);
  EXPECT_TRUE(shown.written.empty());  // too soon
  shown.now += std::chrono::milliseconds(1500);
  shown.progress.report(Stage::SORTING, 0, 0);  // a new stage looks at once
  ASSERT_EQ(shown.written.size(), 1u);
  EXPECT_EQ(shown.written[0], "\rqarvel: sorting");
  // The look at 1.5 s set the next one for 1.6 s, a tenth of the delay later.
  shown.now += std::chrono::seconds(1);
  shown.progress.report(Stage::WRITING, 1, 2);
  ASSERT_EQ(shown.written.size(), 2u);
  EXPECT_EQ(shown.written[1], "\rqarvel: writing 50%");
  shown.progress.clear();
  ASSERT_EQ(shown.written.size(), 3u);
  // Blanks over the longest line shown.
  EXPECT_EQ(shown.written[2], "\r" + std::string(std::strlen("qarvel: writing 50%"), ' ') + "\r");
  shown.progress.clear();  // nothing shown: nothing written
  EXPECT_EQ(shown.written.size(), 3u);
}

TEST(ProgressTest, BlanksOverTheColumnsAJapaneseLineTook) {
  // 書き出し is 12 bytes of UTF-8 and 8 columns on a terminal.
  std::vector<std::string> written;
  Progress::Clock::time_point now{};
  Progress progress([&](std::string_view text) { written.emplace_back(text); },
                    std::chrono::seconds(1), TextForm::UTF8, Language::JAPANESE,
                    [&] { return now; });
  now += std::chrono::seconds(2);
  progress.report(Stage::WRITING, 1, 2);
  now += std::chrono::seconds(1);
  // 16 columns after a line of 20: four blanks cover the rest, and the width kept for clear stays
  // 20.
  progress.report(Stage::SORTING, 0, 0);  // 8 + 8 columns
  progress.clear();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], "\rqarvel: 書き出し 50%");
  EXPECT_EQ(written[1], "\rqarvel: 並べ替え    ");
  EXPECT_EQ(written[2], "\r" + std::string(20, ' ') + "\r");
}

TEST(ProgressTest, NothingWhenQuickOrSilent) {
  Shown shown;
  // One call in 4096 looks at the clock, 24 looks in all, and the clock has not moved.
  for (int i = 0; i < 100000; ++i) shown.progress.report(Stage::READING, i, 100000);
  shown.progress.clear();
  EXPECT_TRUE(shown.written.empty());
  Progress silent;
  // Without a write function, report returns before it would call the clock, which is empty too.
  silent.report(Stage::READING, 1, 2);
  silent.clear();
}

}  // namespace
}  // namespace qarvel
