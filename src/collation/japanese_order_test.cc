#include "collation/japanese_order.h"

#include <gtest/gtest.h>

namespace qarvel {
namespace {
TEST(JapaneseOrderTest, Placeholder) { EXPECT_EQ(compareJapanese("a", "b", TextEncoding::UTF8), -1); }
}  // namespace
}  // namespace qarvel
