#include "progress/progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qarvel {
namespace {

TEST(ProgressLineTest, StageAndPercent) {
  EXPECT_EQ(progressLine(Stage::READING, 1, 4), "qarvel: reading 25%");
  EXPECT_EQ(progressLine(Stage::SORTING, 0, 0), "qarvel: sorting");
  EXPECT_EQ(progressLine(Stage::MERGING, 9, 10), "qarvel: merging 90%");
  EXPECT_EQ(progressLine(Stage::WRITING, 12, 10), "qarvel: writing 100%");
}

// A progress shown through `written`, on a clock the test moves.
struct Shown {
  std::vector<std::string> written;
  Progress::Clock::time_point now{};
  Progress progress{[this](std::string_view text) { written.emplace_back(text); },
                    std::chrono::seconds(1), [this] { return now; }};
};

TEST(ProgressTest, ShownAfterTheDelayThenCleared) {
  Shown shown;
  shown.progress.report(Stage::READING, 10, 100);
  EXPECT_TRUE(shown.written.empty());  // too soon
  shown.now += std::chrono::milliseconds(1500);
  shown.progress.report(Stage::SORTING, 0, 0);  // a new stage looks at once
  ASSERT_EQ(shown.written.size(), 1u);
  EXPECT_EQ(shown.written[0], "\rqarvel: sorting");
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

TEST(ProgressTest, NothingWhenQuickOrSilent) {
  Shown shown;
  for (int i = 0; i < 100000; ++i) shown.progress.report(Stage::READING, i, 100000);
  shown.progress.clear();
  EXPECT_TRUE(shown.written.empty());
  Progress silent;
  silent.report(Stage::READING, 1, 2);
  silent.clear();
}

}  // namespace
}  // namespace qarvel
