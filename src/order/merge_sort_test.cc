/*
 * Compares MergeSort with std::stable_sort on keys full of ties, then runs it with random answers,
 * where only the bounds and the set of items can be checked. Fixed seeds make a failure
 * repeatable.
 */
#include "order/merge_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace qarvel {
namespace {

TEST(MergeSortTest, SortsStably) {
  std::mt19937 random(1);
  // Sizes straddle the 16-item insertion runs: 16 needs no merge, 17 takes one pass and is copied
  // back from scratch, 33 takes two and ends in items.
  for (size_t count : {0u, 1u, 2u, 15u, 16u, 17u, 33u, 1000u, 4097u}) {
    SCOPED_TRACE(count);
    std::vector<std::pair<int, size_t>> items(count), scratch(count);
    // The second member is the input position, so comparing whole pairs also checks the order of
    // ties.
    for (size_t i = 0; i < count; ++i) items[i] = {random() % 10, i};
    auto expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    MergeSort(items.data(), scratch.data(), count,
              [](auto& a, auto& b) { return a.first - b.first; });
    EXPECT_EQ(items, expected);
  }
}

TEST(MergeSortTest, StaysInBoundsWithAnyComparison) {
  // Guard items on both sides of the arrays catch any stray write; run
  // under AddressSanitizer, stray reads show too.
  std::mt19937 random(99);
  for (size_t count : {17u, 1000u, 5000u}) {
    SCOPED_TRACE(count);
    std::vector<int> items(count + 2, -1), scratch(count + 2, -1);
    for (size_t i = 0; i < count; ++i) items[i + 1] = static_cast<int>(i);
    MergeSort(items.data() + 1, scratch.data() + 1, count,
              [&random](int, int) { return static_cast<int>(random() % 3) - 1; });
    EXPECT_EQ(items.front(), -1);
    EXPECT_EQ(items.back(), -1);
    EXPECT_EQ(scratch.front(), -1);
    EXPECT_EQ(scratch.back(), -1);
    // In whatever order they ended, the items must still be 0 to count - 1, none lost or doubled.
    std::vector<int> sorted(items.begin() + 1, items.end() - 1);
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(sorted[i], static_cast<int>(i));
  }
}

}  // namespace
}  // namespace qarvel
