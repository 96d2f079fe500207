/*
 * Checks how sizes are read from text and how a budget follows from a setting or from the
 * machine's figures. The budget tests hand in made-up MemoryFacts, so their results do not hang on
 * the machine they run on. Its figures stand in the order total, available, address space room and
 * control group room, and 0 means unknown.
 */
#include "runs/budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qarvel {
namespace {

TEST(ParseMemorySizeTest, NumbersWithBinaryUnits) {
  const std::vector<std::pair<std::string, uint64_t>> good = {
      {"0", 0},
      {"4096", 4096},
      {"1536k", 1536u << 10},
      {"256M", 256u << 20},
      {"2G", uint64_t{2} << 30},
      {"4GiB", uint64_t{4} << 30},
      {"3gb", uint64_t{3} << 30},
      {"1T", uint64_t{1} << 40},
      {"18446744073709551615", UINT64_MAX},
  };
  for (const auto& [text, bytes] : good) {
    SCOPED_TRACE(text);
    // Starts at a value that no case expects, so that the "0" case shows that a zero is really
    // written.
    uint64_t got = 1;
    ASSERT_TRUE(parseMemorySize(text, &got));
    EXPECT_EQ(got, bytes);
  }
  // Refused for want of a leading digit, for characters left after the unit, or for size: the last
  // decimal number is 2^64, and so is 16777216T.
  for (const std::string text : {"", "M", "-1M", "1.5G", "256 M", " 256M", "256MM", "2Gi", "2X",
                                 "18446744073709551616", "16777216T", "0x10"}) {
    SCOPED_TRACE(text);
    uint64_t got;
    EXPECT_FALSE(parseMemorySize(text, &got));
  }
}

TEST(MemoryBudgetTest, TheSettingOrTheMachinesShare) {
  const uint64_t gib = uint64_t{1} << 30;
  const MemoryFacts facts = {16 * gib, 10 * gib, 0};
  uint64_t budget;
  // Three quarters of 16 GiB is 12 GiB, so the 10 GiB available is the smaller bound.
  ASSERT_EQ(memoryBudget(std::nullopt, facts, &budget), BudgetSetting::TAKEN);
  EXPECT_EQ(budget, 10 * gib);  // what is free
  ASSERT_EQ(memoryBudget(std::nullopt, {16 * gib, 15 * gib, 0}, &budget), BudgetSetting::TAKEN);
  EXPECT_EQ(budget, 12 * gib);  // three quarters of all
  // Of 2 GiB of address space the threads' room goes first and the rest is halved, well below the
  // 12 GiB that physical memory allows.
  ASSERT_EQ(memoryBudget(std::nullopt, {16 * gib, 15 * gib, 2 * gib}, &budget), BudgetSetting::TAKEN);
  EXPECT_EQ(budget, gib - threadRoom() / 2);  // half the address space the threads leave
  // The threads take the whole address space here, so half of nothing is raised to the minimum.
  ASSERT_EQ(memoryBudget(std::nullopt, {16 * gib, 15 * gib, threadRoom()}, &budget), BudgetSetting::TAKEN);
  EXPECT_EQ(budget, kMinimumBudget);
  ASSERT_EQ(memoryBudget(std::nullopt, {16 * gib, 15 * gib, 0, 3 * gib}, &budget),
            BudgetSetting::TAKEN);
  EXPECT_EQ(budget, 3 * gib);  // what the control groups leave
  ASSERT_EQ(memoryBudget(std::nullopt, {16 * gib, 15 * gib, 0, 1}, &budget), BudgetSetting::TAKEN);
  EXPECT_EQ(budget, kMinimumBudget);
  // With no figure known nothing lowers the starting value.
  ASSERT_EQ(memoryBudget(std::nullopt, {0, 0, 0}, &budget), BudgetSetting::TAKEN);
  EXPECT_EQ(budget, UINT64_MAX);
  ASSERT_EQ(memoryBudget(std::string("256M"), facts, &budget), BudgetSetting::TAKEN);
  EXPECT_EQ(budget, uint64_t{256} << 20);
  // 1024 bytes is a valid size below the minimum, so it is raised, not refused.
  ASSERT_EQ(memoryBudget(std::string("1k"), facts, &budget), BudgetSetting::TAKEN);
  EXPECT_EQ(budget, kMinimumBudget);
  EXPECT_EQ(memoryBudget(std::string("lots"), facts, &budget), BudgetSetting::NOT_A_SIZE);
}

TEST(MemoryBudgetTest, NoneAndMoreThanTheMachineHasAreRefused) {
  const uint64_t gib = uint64_t{1} << 30;
  const MemoryFacts facts = {16 * gib, 10 * gib, 0};
  // A marker that the three refusals below must leave untouched.
  uint64_t budget = 7;
  EXPECT_EQ(memoryBudget(std::string("0"), facts, &budget), BudgetSetting::ZERO);
  EXPECT_EQ(memoryBudget(std::string("0G"), facts, &budget), BudgetSetting::ZERO);
  EXPECT_EQ(memoryBudget(std::string("17G"), facts, &budget), BudgetSetting::ABOVE_MEMORY);
  EXPECT_EQ(budget, 7u);  // left as it was
  // All the machine has is allowed, above what is free now.
  ASSERT_EQ(memoryBudget(std::string("16G"), facts, &budget), BudgetSetting::TAKEN);
  EXPECT_EQ(budget, 16 * gib);
  // Where the platform cannot tell the machine's memory, any size stands.
  ASSERT_EQ(memoryBudget(std::string("1T"), {0, 0, 0}, &budget), BudgetSetting::TAKEN);
  EXPECT_EQ(budget, uint64_t{1} << 40);
}

}  // namespace
}  // namespace qarvel
