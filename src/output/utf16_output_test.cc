/*
 * Checks that UTF-8 text split between two writes comes out as the same UTF-16 file in either byte
 * order.
 */
#include "output/utf16_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/windows_rules.h"
#include "testing/memory_output.h"
#include "testing/utf16_text.h"

namespace qarvel {
namespace {

TEST(Utf16OutputTest, WritesTheUnitsBackWhereverAWriteCutsACharacter) {
  const std::u16string units = testing::mixedUnits().substr(0, 300);
  const std::string text = windows::toUtf8(units);
  for (bool bigEndian : {false, true}) {
    // At cut 0 the first write is empty and emits just the mark, which the second must not repeat.
    for (size_t cut = 0; cut <= text.size(); cut += 7) {
      SCOPED_TRACE(cut);
      testing::MemoryOutput out;
      Utf16Output utf16(out, bigEndian);
      ASSERT_TRUE(utf16.write(text.data(), cut));
      ASSERT_TRUE(utf16.write(text.data() + cut, text.size() - cut));
      ASSERT_EQ(out.bytes, testing::fileOf(units, bigEndian));
    }
  }
  testing::MemoryOutput failing(0);
  Utf16Output utf16(failing, false);
  // Three bytes fit the buffer, so the failure surfaces from the flush ending write().
  EXPECT_FALSE(utf16.write("k\r\n", 3));
}

}  // namespace
}  // namespace qarvel
