#include "fieldaccess/fieldaccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "testing/shift_jis.h"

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
  const std::string longField(1200, 'x');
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
      {"a\t" + longField + "\tc", 2, std::string(999, 'x'), 0},
      {"a\t" + longField + "\tc", 3, "c", 0},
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

// The Shift_JIS bytes of a test field written in UTF-8. Shift_JIS writes
// ¥ as the byte 0x5C, ASCII's backslash.
std::string toShiftJis(const std::string& utf8) {
  const std::string yen = "¥";
  std::string text;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8.compare(i, yen.size(), yen) == 0) {
      text += '\\';
      i += yen.size() - 1;
    } else {
      text += utf8[i];
    }
  }
  return qarvel::testing::toShiftJis(text);
}

struct NumberCase {
  std::string field;  // in UTF-8; also run in Shift_JIS
  int32_t longValue;
  double doubleValue;
  int32_t result;  // of both operations
};

// Checks FieldLong and FieldDouble on each case, in UTF-8 and in
// Shift_JIS, in a middle field (ending at a TAB before a number) and in
// the last one.
void checkNumbers(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    for (const std::string& field : {c.field, toShiftJis(c.field)}) {
      for (const std::string& line : {"x\t" + field + "\t7", "x\t" + field}) {
        SCOPED_TRACE(c.field + (field == c.field ? " (UTF-8)" : " (Shift_JIS)") +
                     (line.back() == '7' ? " before a tab" : " at the line's end"));
        int32_t value = 12345;
        EXPECT_EQ(FieldLong(line.c_str(), &value, 2), c.result);
        EXPECT_EQ(value, c.longValue);
        double real = 12345.0;
        EXPECT_EQ(FieldDouble(line.c_str(), &real, 2), c.result);
        EXPECT_EQ(real, c.doubleValue);
        EXPECT_EQ(std::signbit(real), std::signbit(c.doubleValue));
      }
    }
  }
}

TEST(FieldAccessTest, NumbersAsOfficeFilesWriteThem) {
  const int32_t kMax = 2147483647;
  checkNumbers({
      // Blanks, the full-width space too.
      {"　123", 123, 123.0, 0},
      {" 　 -5　", -5, -5.0, 0},
      // Thousands separators.
      {"1,234", 1234, 1234.0, 0},
      {"1,234,567", 1234567, 1234567.0, 0},
      {"-1,234.50", -1234, -1234.5, 0},
      {"+12,345", 12345, 12345.0, 0},
      {"999,999,999,999", kMax, 999999999999.0, 0},
      {"-2,147,483,649", -kMax - 1, -2147483649.0, 0},
      {"1,234.567,8", 1234, 1234.567, 0},  // a comma after the point ends it
      // Full-width characters, mixed with ASCII.
      {"１２３", 123, 123.0, 0},
      {"－１２３", -123, -123.0, 0},
      {"＋４５", 45, 45.0, 0},
      {"−７", -7, -7.0, 0},
      {"１２．５", 12, 12.5, 0},
      {"１，２３４", 1234, 1234.0, 0},
      {"1２,3４5.6７", 12345, 12345.67, 0},
      {"2e－２", 2, 0.02, 0},
      {"１e３", 1, 1000.0, 0},
      // Currency, before or after the sign, blanks after it.
      {"¥1,234", 1234, 1234.0, 0},
      {"￥500", 500, 500.0, 0},
      {"$1,234.5", 1234, 1234.5, 0},
      {"-¥1,234", -1234, -1234.0, 0},
      {"¥-1,234", -1234, -1234.0, 0},
      {"￥－１，２３４", -1234, -1234.0, 0},
      {"¥　 1,234", 1234, 1234.0, 0},
      {"1,234円", 1234, 1234.0, 0},
      {"¥1,234円", 1234, 1234.0, 0},
      // Negatives as accountants write them.
      {"(1,234)", -1234, -1234.0, 0},
      {"(¥1,234)", -1234, -1234.0, 0},
      {"¥(1,234)", -1234, -1234.0, 0},
      {"(1,234 )", -1234, -1234.0, 0},
      {"(1,234円)", -1234, -1234.0, 0},
      {"(12.5%)", -12, -12.5, 0},
      {"(0)", 0, -0.0, 0},
      {"(1)x", -1, -1.0, 0},
      {"▲1,234", -1234, -1234.0, 0},
      {"△1,234", -1234, -1234.0, 0},
      {"▲ 500", -500, -500.0, 0},
      {"▲¥500", -500, -500.0, 0},
      {"¥▲500", -500, -500.0, 0},
      // Percent: the number as written.
      {"12.5%", 12, 12.5, 0},
      {"12.5％", 12, 12.5, 0},
      {"-0.75%", 0, -0.75, 0},
      // A leading number is read, the rest ignored.
      {"1,234abc", 1234, 1234.0, 0},
      {"1表", 1, 1.0, 0},
  });
}

TEST(FieldAccessTest, NearMissesReadAsBefore) {
  checkNumbers({
      // Commas that are no thousands separators end the number.
      {"1,23", 1, 1.0, 0},
      {"1,2345", 1, 1.0, 0},
      {"1,234５", 1, 1.0, 0},
      {"1,,234", 1, 1.0, 0},
      {"1234,567", 1234, 1234.0, 0},
      {"1,234,56", 1, 1.0, 0},
      {"1,234,", 1, 1.0, 0},
      {"１，２３", 1, 1.0, 0},
      {",123", 0, 0.0, -2},
      {"1.5,000", 1, 1.5, 0},
      // Marks without a number, or more marks than a form has.
      {"¥", 0, 0.0, -2},
      {"▲", 0, 0.0, -2},
      {"()", 0, 0.0, -2},
      {"円", 0, 0.0, -2},
      {"¥¥1", 0, 0.0, -2},
      {"¥$1", 0, 0.0, -2},
      {"▲-1", 0, 0.0, -2},
      {"-(1)", 0, 0.0, -2},
      {"(-1)", 0, 0.0, -2},
      {"- ¥1", 0, 0.0, -2},
      {"－ 1", 0, 0.0, -2},
      {"( 1)", 0, 0.0, -2},
      // A ( without its ), or one the number does not reach.
      {"(1,234", 0, 0.0, -2},
      {"(12.5%%)", 0, 0.0, -2},
      {"(1x)", 0, 0.0, -2},
      // Trailing marks change nothing.
      {"12.5%%", 12, 12.5, 0},
      // 表 ends in the byte 0x5C in Shift_JIS, which is no yen sign there.
      {"表1", 0, 0.0, -2},
  });
}

TEST(FieldAccessTest, PlainReadingsThatGoFurtherStand) {
  // Where the plain reading reads more than an office form would, it
  // stands: hexadecimal floats, inf and nan.
  double real = 0.0;
  EXPECT_EQ(FieldDouble("0x1,000", &real, 1), 0);
  EXPECT_EQ(real, 1.0);
  EXPECT_EQ(FieldDouble("-inf,5", &real, 1), 0);
  EXPECT_EQ(real, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(FieldDouble("nan円", &real, 1), 0);
  EXPECT_TRUE(std::isnan(real));
  EXPECT_EQ(FieldDouble("1e5,000", &real, 1), 0);
  EXPECT_EQ(real, 100000.0);
}

TEST(FieldAccessTest, FullWidthMarksBeforeStrtodsOwnForms) {
  // Full-width signs, blanks and digits stand for ASCII before inf, nan
  // and hexadecimal numbers too, as they do before decimal ones.
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<std::string, double>> cases = {
      {"－inf", -inf},        {"　nan", NAN},       {"０x10", 16.0},
      {"＋０x1p6", 64.0},     {"－ｉｎｆ", -inf},   {"０ｘ１０", 16.0},
      {"0ｘ10", 16.0},        {"　－０X1p-1", -0.5}, {"▲inf", -inf},
      {"(０x10)", -16.0},     {"¥０x10円", 16.0},   {"ｎａｎ", NAN},
      {"-inf", -inf},         {"０xg", 0.0},        {"ｉｎ", 0.0},
      {"0x１０", 16.0},       {"0x1p５", 32.0},     {"inｆ", inf},
      {"0x1Ａ", 26.0},        {"0ｘ1A", 26.0},      {"2.65ｅ1", 26.5},
      {"（１）", -1.0},       {"＄１", 1.0},
  };
  for (const auto& [utf8, expected] : cases) {
    for (const std::string& field : {utf8, toShiftJis(utf8)}) {
      SCOPED_TRACE(utf8 + (field == utf8 ? " (UTF-8)" : " (Shift_JIS)"));
      double value = 12345.0;
      const int32_t result = FieldDouble(("x\t" + field + "\t7").c_str(), &value, 2);
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(value));
      } else {
        EXPECT_EQ(value, expected);
      }
      EXPECT_EQ(result, utf8 == "ｉｎ" ? -2 : 0);
    }
  }
}

// Every full-width form of an ASCII character stands for it, and the
// ideographic space for the space: a field written so, wholly or in part,
// reads as its ASCII form does, in UTF-8 and in Shift_JIS.
TEST(FieldAccessTest, FullWidthFormsReadAsAscii) {
  const char* const kFields[] = {
      "123", "-1,234.5", "+45", " 12 ", "2.65e1", "1E5", "1e-2", "5.", ".5", "(1,234)",
      "$1,234", "\\500", "12.5%", "(12.5%)", "0x1A", "0x1p-1", "0X10", "inf", "-Infinity",
      "nan", "0x1,000", "1e5,000", "12abc",
      // What holds no number in ASCII holds none in full width.
      "abc", "-", "1,23x", "(1x)", "(-1)", "- 1", "$$1", ",5",
  };
  for (const std::string ascii : kFields) {
    int32_t longValue = 12345;
    const int32_t longResult = FieldLong(ascii.c_str(), &longValue, 1);
    double doubleValue = 12345.0;
    const int32_t doubleResult = FieldDouble(ascii.c_str(), &doubleValue, 1);
    for (const size_t step : {1, 2, 3}) {
      const std::string utf8 = qarvel::testing::widen(ascii, step);
      for (const std::string& field : {utf8, qarvel::testing::toShiftJis(utf8)}) {
        SCOPED_TRACE(utf8 + (field == utf8 ? " (UTF-8)" : " (Shift_JIS)"));
        int32_t value = 12345;
        EXPECT_EQ(FieldLong(field.c_str(), &value, 1), longResult);
        EXPECT_EQ(value, longValue);
        double real = 12345.0;
        EXPECT_EQ(FieldDouble(field.c_str(), &real, 1), doubleResult);
        if (std::isnan(doubleValue)) {
          EXPECT_TRUE(std::isnan(real));
        } else {
          EXPECT_EQ(real, doubleValue);
        }
      }
    }
  }
}

TEST(FieldAccessTest, NumbersComeFromTheFieldsFirst999Bytes) {
  // The number is read from the text FieldText gives, and what lies past
  // it in the field counts for nothing.
  const std::string blanks(999, ' ');
  const std::string point = "1.0001" + std::string(1000, '0');
  struct Case {
    std::string field;
    int32_t longValue;
    double doubleValue;
  };
  const std::vector<Case> cases = {
      {blanks + "7", 0, 0.0},
      {std::string(998, ' ') + "7", 7, 7.0},
      {point + "e-1", 1, 1.0001},
      {std::string("　").append(996, ' ') + "７", 0, 0.0},
      {std::string("1,234").append(994, ' ') + "5", 1234, 1234.0},
      {std::string("1").append(998, '0') + "5", 2147483647,
       std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.substr(0, 12) + "... of " + std::to_string(c.field.size()) + " bytes");
    for (const std::string& line : {"x\t" + c.field + "\t7", "x\t" + c.field}) {
      int32_t value = 12345;
      FieldLong(line.c_str(), &value, 2);
      EXPECT_EQ(value, c.longValue);
      double real = 12345.0;
      FieldDouble(line.c_str(), &real, 2);
      EXPECT_EQ(real, c.doubleValue);
    }
  }
}

TEST(FieldAccessTest, OfficeRealsRoundAsTheirPlainText) {
  // Long numbers: past the digits that decide the rounding, only whether
  // one is nonzero counts.
  const std::string zeros(900, '0');
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Halfway between two doubles: to even, and up when anything follows.
      {"9,007,199,254,740,993", "9007199254740993"},
      {"9,007,199,254,740,993." + zeros + "1", "9007199254740993." + zeros + "1"},
      {"¥9,007,199,254,740,993." + zeros, "9007199254740993." + zeros},
      {"－０．" + zeros + "1e900", "-0." + zeros + "1e900"},
      {"１" + zeros + "e-900", "1" + zeros + "e-900"},
      {"１," + std::string("234,") + "567e-320", "1234567e-320"},  // subnormal
      {"１e99999999999", "1e99999999999"},
      {"１e-99999999999", "1e-99999999999"},
      {"１７９，７６９，３１３，４８６，２３１，５７１e291", "179769313486231571e291"},
      {"(1." + zeros + "2e-1)", "-1." + zeros + "2e-1"},
  };
  for (const auto& [office, plain] : cases) {
    SCOPED_TRACE(office.substr(0, 60));
    double expected = 0.0, value = 12345.0;
    ASSERT_EQ(FieldDouble(plain.c_str(), &expected, 1), 0);
    EXPECT_EQ(FieldDouble(office.c_str(), &value, 1), 0);
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
        << value << " != " << expected;
  }
}

}  // namespace
