/*
 * Feeds files held in memory to the signature check: whole signatures, then text that begins like
 * one, has a byte before it or stops short of its end.
 */
#include "reading/input_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/reading_model.h"

namespace qarvel {
namespace {

TEST(InputKindTest, OnlyAWholeSignatureAtTheStartMakesAFileOtherThanText) {
  struct Case {
    std::string bytes;
    InputKind kind;
  };
  // Rows given a length keep the NUL bytes in them; a bare literal would end at the first.
  const Case cases[] = {
      {std::string("PK\x03\x04\x14\x00\x06\x00", 8) + "[Content_Types].xml", InputKind::WORKBOOK},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", 10), InputKind::WORKBOOK},
      {"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", InputKind::PDF},
      // Text that starts alike.
      {"PK\tname\r\n1\tx\r\n", InputKind::TEXT},
      {"PKG\tcount\n", InputKind::TEXT},
      {"PK\x03", InputKind::TEXT},
      {std::string("\xD0\xCF\x11\xE0", 4), InputKind::TEXT},
      {"%PDF\tx\n", InputKind::TEXT},
      {" PK\x03\x04", InputKind::TEXT},
      {"", InputKind::TEXT},
      {"\xFF\xFEP\x00K\x00", InputKind::TEXT},
  };
  for (const Case& c : cases) {
    // Printed with escapes, as some of the bytes are not readable.
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    testing::MemoryFile file(c.bytes);
    EXPECT_EQ(inputKindOf(file), c.kind);
  }
}

}  // namespace
}  // namespace qarvel
