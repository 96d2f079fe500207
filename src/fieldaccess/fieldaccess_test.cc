#include "fieldaccess/fieldaccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(FieldAccessTest, FieldCountIsTabsPlusOne) {
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"", 1}, {"abc", 1}, {"a\tb", 2}, {"\t", 2}, {"a\t\tb\t", 4},
      {"a b;c,d", 1},
  };
  for (const auto& [line, count] : cases) {
    EXPECT_EQ(FieldCount(line.c_str()), count) << line;
  }
}

struct TextCase {
  std::string line;
  int32_t field;
  std::string text;
  int32_t result;
};

TEST(FieldAccessTest, FieldTextFetchesOneField) {
  const std::string long_field(1200, 'x');
  const std::vector<TextCase> cases = {
      {"id\tname\tage", 1, "id", 0},
      {"id\tname\tage", 2, "name", 0},
      {"id\tname\tage", 3, "age", 0},
      {"id\tname\tage", 4, "", -1},
      {"id\tname\tage", 0, "", -1},
      {"id\tname\tage", -1, "", -1},
      {"a\t\tc", 2, "", 0},
      {" a \t", 1, " a ", 0},
      {"\"q\tr\"", 1, "\"q", 0},
      {"a\t" + long_field + "\tc", 2, std::string(999, 'x'), 0},
      {"a\t" + long_field + "\tc", 3, "c", 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40) + " field " + std::to_string(c.field));
    char buffer[1001];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(FieldText(c.line.c_str(), buffer, c.field), c.result);
    EXPECT_EQ(std::string(buffer), c.text);
    EXPECT_EQ(buffer[1000], '#');  // nothing past the caller's 1000 bytes
  }
}

TEST(FieldAccessTest, FieldTextLeavesTheLineAlone) {
  const char line[] = "a\tb\tc";
  char copy[sizeof line];
  std::memcpy(copy, line, sizeof line);
  char buffer[1000];
  FieldText(copy, buffer, 2);
  EXPECT_EQ(std::memcmp(copy, line, sizeof line), 0);
}

struct LongCase {
  std::string field;
  int32_t value;
  int32_t result;
};

TEST(FieldAccessTest, FieldLongReadsBaseTen) {
  const std::vector<LongCase> cases = {
      {"42", 42, 0},
      {"-5", -5, 0},
      {"+7", 7, 0},
      {"  \v\f\r12", 12, 0},
      {"12abc", 12, 0},
      {"0x1A", 0, 0},
      {"007", 7, 0},
      {"2147483647", 2147483647, 0},
      {"2147483648", 2147483647, 0},
      {"-2147483648", -2147483647 - 1, 0},
      {"-2147483649", -2147483647 - 1, 0},
      {"99999999999999999999999", 2147483647, 0},
      {"-99999999999999999999999", -2147483647 - 1, 0},
      {"", 0, -2},
      {"abc", 0, -2},
      {"-", 0, -2},
      {"+-1", 0, -2},
      {"- 1", 0, -2},
      {"１２", 0, -2},  // full-width digits are no digits
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.field);
    std::string line = "x\t" + c.field + "\t9";
    int32_t value = 12345;
    EXPECT_EQ(FieldLong(line.c_str(), &value, 2), c.result);
    EXPECT_EQ(value, c.value);
  }
}

TEST(FieldAccessTest, FieldLongStopsAtTheFieldEnd) {
  // White space skipping must not run into the next field.
  int32_t value = 12345;
  EXPECT_EQ(FieldLong("\t5", &value, 1), -2);
  EXPECT_EQ(value, 0);
  value = 12345;
  EXPECT_EQ(FieldLong("a\t5", &value, 3), -1);
  EXPECT_EQ(value, 0);
}

struct DoubleCase {
  std::string field;
  double value;
  int32_t result;
};

TEST(FieldAccessTest, FieldDoubleReadsAsStrtodInTheCLocale) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<DoubleCase> cases = {
      {"1.5", 1.5, 0},
      {"-2.25", -2.25, 0},
      {"+3", 3.0, 0},
      {" \t", 0.0, -2},  // the tab ends the field first
      {"  4e2", 400.0, 0},
      {"1E-3", 0.001, 0},
      {".5", 0.5, 0},
      {"5.", 5.0, 0},
      {"1e", 1.0, 0},
      {"1e+", 1.0, 0},
      {"2,5", 2.0, 0},  // the comma is no decimal point in the C locale
      {"0x1p3", 8.0, 0},
      {"-0X.8", -0.5, 0},
      {"0x", 0.0, 0},
      {"0xg", 0.0, 0},
      {"0x-1", 0.0, 0},
      {"0xinf", 0.0, 0},
      {"0xnan", 0.0, 0},
      {"0x.", 0.0, 0},
      {"0x.8p1", 1.0, 0},
      {"0x1p+-3", 1.0, 0},
      {"0x1p", 1.0, 0},
      {"1e+-5", 1.0, 0},
      {"1.5e-", 1.5, 0},
      {"inf", inf, 0},
      {"-Infinity", -inf, 0},
      {"1e400", inf, 0},
      {"-1e400", -inf, 0},
      {"0x1p99999", inf, 0},
      {"1e-400", 0.0, 0},
      {"0.000000001e-400", 0.0, 0},
      {"4.9e-324", 4.9e-324, 0},
      {"1.7976931348623157e308", 1.7976931348623157e308, 0},
      {"", 0.0, -2},
      {"abc", 0.0, -2},
      {"--1", 0.0, -2},
      {"+-1", 0.0, -2},
      {".", 0.0, -2},
      {"e5", 0.0, -2},
  };
  for (const DoubleCase& c : cases) {
    SCOPED_TRACE(c.field);
    std::string line = "x\t" + c.field;
    double value = 12345.0;
    EXPECT_EQ(FieldDouble(line.c_str(), &value, 2), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
  }
}

TEST(FieldAccessTest, FieldDoubleNanAndSignedZero) {
  double value = 0.0;
  for (const char* line : {"nan", "NaN", "-nan", "nan(123)"}) {
    EXPECT_EQ(FieldDouble(line, &value, 1), 0) << line;
    EXPECT_TRUE(std::isnan(value)) << line;
  }
  EXPECT_EQ(FieldDouble("-0", &value, 1), 0);
  EXPECT_TRUE(value == 0.0 && std::signbit(value));
  EXPECT_EQ(FieldDouble("-1e-400", &value, 1), 0);
  EXPECT_TRUE(value == 0.0 && std::signbit(value));
  value = 12345.0;
  EXPECT_EQ(FieldDouble("1", &value, 2), -1);
  EXPECT_EQ(value, 0.0);
}

}  // namespace
