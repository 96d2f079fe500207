#include "keys/dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/shift_jis.h"

namespace qarvel {
namespace {

// ---------------------------------------------------------------------------
// Expected values, counted the long way.

bool isLeap(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The day number of a date, 0001-01-01 being day 1: the days of every
// whole year and month before it, one by one, and its day.
int64_t countDays(int32_t year, int32_t month, int32_t day) {
  const int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t days = 0;
  for (int32_t y = 1; y < year; ++y) days += isLeap(y) ? 366 : 365;
  for (int32_t m = 1; m < month; ++m) days += kMonthDays[m - 1] + (m == 2 && isLeap(year));
  return days + day;
}

constexpr int64_t kSecond = 1'000'000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

int64_t timeOfDay(int32_t hour, int32_t minute, int32_t second = 0, int32_t micros = 0) {
  return hour * kHour + minute * kMinute + second * kSecond + micros;
}

int64_t at(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
           int32_t second = 0, int32_t micros = 0) {
  return countDays(year, month, day) * kDay + timeOfDay(hour, minute, second, micros);
}

TEST(CountDaysTest, AgreesWithKnownDayNumbers) {
  EXPECT_EQ(countDays(1, 1, 1), 1);
  EXPECT_EQ(countDays(1970, 1, 1), 719163);
  EXPECT_EQ(countDays(2000, 2, 29), 730179);
  EXPECT_EQ(countDays(2024, 4, 1), 738977);
  EXPECT_EQ(countDays(9999, 12, 31), 3652059);
}

// ---------------------------------------------------------------------------
// The texts, in UTF-8 and in Shift_JIS.

enum class DateEncoding { UTF8, SHIFT_JIS };

// A test text written in UTF-8, in `encoding`.
std::string encode(const std::string& utf8, DateEncoding encoding) {
  return encoding == DateEncoding::UTF8 ? utf8 : testing::toShiftJis(utf8);
}

class ReadDateTimeTest : public ::testing::TestWithParam<DateEncoding> {
 protected:
  std::string encoded(const std::string& utf8) const { return encode(utf8, GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Encodings, ReadDateTimeTest,
                         ::testing::Values(DateEncoding::UTF8, DateEncoding::SHIFT_JIS),
                         [](const ::testing::TestParamInfo<DateEncoding>& info) {
                           return info.param == DateEncoding::UTF8 ? "Utf8" : "ShiftJis";
                         });

struct ReadableCase {
  std::string text;  // in UTF-8
  int64_t value;
};

TEST_P(ReadDateTimeTest, ReadsEachForm) {
  const std::vector<ReadableCase> cases = {
      // Year first, Gregorian.
      {"2024/4/1", at(2024, 4, 1)},
      {"2024/04/01", at(2024, 4, 1)},
      {"2024-04-01", at(2024, 4, 1)},
      {"2024-4-01", at(2024, 4, 1)},
      {"2024.4.1", at(2024, 4, 1)},
      {"2024年4月1日", at(2024, 4, 1)},
      {"2024年04月01日", at(2024, 4, 1)},
      {"0001/1/1", kDay},
      {"1970-01-01", 62'135'683'200'000'000},
      {"9999/12/31", at(9999, 12, 31)},
      // Full-width digits and separators, mixed with ASCII.
      {"２０２４／４／１", at(2024, 4, 1)},
      {"２０２４－０４－０１", at(2024, 4, 1)},
      {"2024．4．1", at(2024, 4, 1)},
      {"2０2４/0４/１", at(2024, 4, 1)},
      {"２０２４年１２月３１日", at(2024, 12, 31)},
      {"2024/4/1 ９：０５", at(2024, 4, 1, 9, 5)},
      // Leap days, and month ends.
      {"2024/2/29", at(2024, 2, 29)},
      {"2000/2/29", at(2000, 2, 29)},
      {"1600-02-29", at(1600, 2, 29)},
      {"2023/2/28", at(2023, 2, 28)},
      {"2024/4/30", at(2024, 4, 30)},
      {"2024/12/31", at(2024, 12, 31)},
      // Blanks around, and between the date and its time.
      {"  2024/4/1  ", at(2024, 4, 1)},
      {"\t2024/4/1\t", at(2024, 4, 1)},
      {"　2024年4月1日　", at(2024, 4, 1)},
      {"2024/4/1　9:05", at(2024, 4, 1, 9, 5)},
      {"2024/4/1 \t　 9:05 ", at(2024, 4, 1, 9, 5)},
      {std::string(990, ' ') + "2024/4/1", at(2024, 4, 1)},
      // Eras by name, with 元 for year 1, at the ends of their spans.
      {"令和6年4月1日", at(2024, 4, 1)},
      {"令和06年04月01日", at(2024, 4, 1)},
      {"令和６年４月１日", at(2024, 4, 1)},
      {"令和元年5月1日", at(2019, 5, 1)},
      {"令和1年5月1日", at(2019, 5, 1)},
      {"令和99年12月31日", at(2117, 12, 31)},
      {"平成元年1月8日", at(1989, 1, 8)},
      {"平成31年4月30日", at(2019, 4, 30)},
      {"昭和元年12月25日", at(1926, 12, 25)},
      {"昭和64年1月7日", at(1989, 1, 7)},
      {"大正元年7月30日", at(1912, 7, 30)},
      {"大正15年12月24日", at(1926, 12, 24)},
      {"明治元年1月1日", at(1868, 1, 1)},
      {"明治45年7月29日", at(1912, 7, 29)},
      {"令和6/4/1", at(2024, 4, 1)},
      // Eras by letter, in either case.
      {"R6.4.1", at(2024, 4, 1)},
      {"r6.4.1", at(2024, 4, 1)},
      {"R6/4/1", at(2024, 4, 1)},
      {"R06-04-01", at(2024, 4, 1)},
      {"R6年4月1日", at(2024, 4, 1)},
      {"H31.4.30", at(2019, 4, 30)},
      {"h1.1.8", at(1989, 1, 8)},
      {"S64.1.7", at(1989, 1, 7)},
      {"s1.12.25", at(1926, 12, 25)},
      {"T1.7.30", at(1912, 7, 30)},
      {"t15.12.24", at(1926, 12, 24)},
      {"M1.1.1", at(1868, 1, 1)},
      {"m45.7.29", at(1912, 7, 29)},
      {"R６．４．１", at(2024, 4, 1)},
      {"R元年5月1日", at(2019, 5, 1)},
      // Weekdays, not checked against the date.
      {"2024/4/7(日)", at(2024, 4, 7)},
      {"2024/4/1(月)", at(2024, 4, 1)},
      {"2024/4/2（火）", at(2024, 4, 2)},
      {"2024/4/3(水)", at(2024, 4, 3)},
      {"2024/4/4(木)", at(2024, 4, 4)},
      {"2024/4/5(金)", at(2024, 4, 5)},
      {"2024/4/6（土）", at(2024, 4, 6)},
      {"2024/4/1(土)", at(2024, 4, 1)},
      {"2024年4月1日(Mon)", at(2024, 4, 1)},
      {"2024-04-01(tue)", at(2024, 4, 1)},
      {"2024/4/1(WED)", at(2024, 4, 1)},
      {"2024/4/1(Thu)", at(2024, 4, 1)},
      {"2024/4/1（Fri）", at(2024, 4, 1)},
      {"2024/4/1(sAt)", at(2024, 4, 1)},
      {"2024/4/1(月）", at(2024, 4, 1)},  // each parenthesis stands for ASCII's
      {"2024/4/1（Ｍｏｎ)", at(2024, 4, 1)},
      {"2024/4/1(Sun)", at(2024, 4, 1)},
      {"令和6年4月1日（月） 9:00", at(2024, 4, 1, 9, 0)},
      {"R6.4.1(月)　午後3時5分", at(2024, 4, 1, 15, 5)},
      // A date and a time.
      {"2024/4/1 9:05", at(2024, 4, 1, 9, 5)},
      {"2024/04/01 09:05:30", at(2024, 4, 1, 9, 5, 30)},
      {"2024/4/1 0:00", at(2024, 4, 1)},
      {"2024/4/1 23:59:59", at(2024, 4, 1, 23, 59, 59)},
      {"2024-04-01 09:05", at(2024, 4, 1, 9, 5)},
      {"2024.4.1 9:05:30", at(2024, 4, 1, 9, 5, 30)},
      {"2024/4/1 9:05:30.5", at(2024, 4, 1, 9, 5, 30, 500000)},
      {"2024/4/1 9:05:30.000001", at(2024, 4, 1, 9, 5, 30, 1)},
      {"2024/4/1 9:05:30.9999999", at(2024, 4, 1, 9, 5, 30, 999999)},
      {"2024/4/1 9:05:30.123456789", at(2024, 4, 1, 9, 5, 30, 123456)},
      {"9999/12/31 23:59:59.999999", at(9999, 12, 31, 23, 59, 59, 999999)},
      {"2024/4/1 9：05：30．25", at(2024, 4, 1, 9, 5, 30, 250000)},
      {"令和6年4月1日 9時5分", at(2024, 4, 1, 9, 5)},
      {"令和6年4月1日 9時05分30秒", at(2024, 4, 1, 9, 5, 30)},
      {"2024年4月1日 23時59分59秒", at(2024, 4, 1, 23, 59, 59)},
      // The ISO form.
      {"2024-04-01T09:05:00", at(2024, 4, 1, 9, 5)},
      {"2024-04-01T09:05", at(2024, 4, 1, 9, 5)},
      {"2024-04-01T9:05:00.25", at(2024, 4, 1, 9, 5, 0, 250000)},
      {"２０２４－０４－０１T０９：０５", at(2024, 4, 1, 9, 5)},
      {"2024-04-01T09:05:00 ", at(2024, 4, 1, 9, 5)},
      // 12-hour times.
      {"2024/4/1 12:00 AM", at(2024, 4, 1, 0, 0)},
      {"2024/4/1 12:30:15 am", at(2024, 4, 1, 0, 30, 15)},
      {"2024/4/1 0:10 AM", at(2024, 4, 1, 0, 10)},
      {"2024/4/1 9:00AM", at(2024, 4, 1, 9, 0)},
      {"2024/4/1 12:00 PM", at(2024, 4, 1, 12, 0)},
      {"2024/4/1 0:00 pm", at(2024, 4, 1, 12, 0)},
      {"2024/4/1 1:00 Pm", at(2024, 4, 1, 13, 0)},
      {"2024/4/1 11:59:59.5 pM", at(2024, 4, 1, 23, 59, 59, 500000)},
      {"2024/4/1 9:00　PM", at(2024, 4, 1, 21, 0)},
      {"2024/4/1 午前12:00", at(2024, 4, 1, 0, 0)},
      {"2024/4/1 午前0:00", at(2024, 4, 1, 0, 0)},
      {"2024/4/1 午前9:05", at(2024, 4, 1, 9, 5)},
      {"2024/4/1 午後0:00", at(2024, 4, 1, 12, 0)},
      {"2024/4/1 午後12:00", at(2024, 4, 1, 12, 0)},
      {"2024/4/1 午後 9:05:30", at(2024, 4, 1, 21, 5, 30)},
      {"2024/4/1 午後　11:59", at(2024, 4, 1, 23, 59)},
      {"2024年4月1日 午前12時0分", at(2024, 4, 1, 0, 0)},
      {"2024年4月1日 午後3時5分30秒", at(2024, 4, 1, 15, 5, 30)},
      // UTC offsets, taken off.
      {"2024-04-01T09:00+09:00", at(2024, 4, 1)},
      {"2024-04-01T00:00Z", at(2024, 4, 1)},
      {"2024-04-01T00:00z", at(2024, 4, 1)},
      {"2024-04-01T09:00+0900", at(2024, 4, 1)},
      {"2024-04-01T09:00+09", at(2024, 4, 1)},
      {"2024-03-31T19:00-05:00", at(2024, 4, 1)},
      {"2024-03-31T19:00－05：00", at(2024, 4, 1)},
      {"2024-04-01T00:30+23:59", at(2024, 3, 31, 0, 31)},
      {"2024-04-01T09:05:30.5+09:00", at(2024, 4, 1, 0, 5, 30, 500000)},
      {"2024/4/1 9:00+09:00", at(2024, 4, 1)},
      {"2024/4/1 9:00 PM-03:30", at(2024, 4, 2, 0, 30)},
      {"2024/4/1 0:00Z  ", at(2024, 4, 1)},
      {"2024年4月1日 9時0分+09:00", at(2024, 4, 1)},
      {"0001-01-01T00:00+09:00", kDay - 9 * kHour},
      // A time alone, on day 0.
      {"9:05", timeOfDay(9, 5)},
      {"0:00", 0},
      {"09:05:30", timeOfDay(9, 5, 30)},
      {"23:59:59.999999", timeOfDay(23, 59, 59, 999999)},
      {" 9:05 ", timeOfDay(9, 5)},
      {"１２：３０", timeOfDay(12, 30)},
      {"午後3:00", timeOfDay(15, 0)},
      {"午前 12:00", 0},
      {"3:00 PM", timeOfDay(15, 0)},
      {"12:00 am", 0},
      {"9時5分", timeOfDay(9, 5)},
      {"9時5分30秒", timeOfDay(9, 5, 30)},
      {"午後3時5分30秒", timeOfDay(15, 5, 30)},
  };
  for (const ReadableCase& c : cases) {
    const std::string text = encoded(c.text);
    SCOPED_TRACE(c.text);
    int64_t value = -1;
    EXPECT_TRUE(readDateTime(text.c_str(), &value));
    EXPECT_EQ(value, c.value);
  }
}

TEST_P(ReadDateTimeTest, RefusesOtherTexts) {
  const std::vector<std::string> cases = {
      // Nothing.
      "", " ", "\t \t", "　", "　 ",
      // Dates in another order, with two-digit or other years, or mixed separators.
      "4/1/2024", "01.04.2024", "1-4-2024", "24/4/1", "024/4/1", "20245/4/1", "0000/1/1",
      "2024/4-1", "2024-4/1", "2024.4/1", "2024/4.1", "2024年4/1", "2024/4月1日",
      "2024年4月1", "2024年4月1日日", "2024/004/01", "2024/4/001", "2024//4/1",
      "2024 /4/1", "2024/ 4/1", "+2024/4/1", "-2024/4/1", "2024:4:1", "2024:04:01 9:00",
      // Impossible dates.
      "2024/0/1", "2024/13/1", "2024/4/0", "2024/4/31", "2024/1/32", "2023/2/29", "1900/2/29",
      "2100/2/29", "2024/2/30", "２０２３年２月２９日",
      // Dates outside their era, and era years that are none.
      "昭和64年1月8日", "S64.1.8", "平成31年5月1日", "H31.5.1", "令和1年4月30日",
      "令和元年4月30日", "R1.4.30", "明治45年7月30日", "大正元年7月29日", "大正15年12月25日",
      "明治0年1月1日", "R0.5.1", "R00.5.1", "R100.1.1", "R006.4.1", "令和元.5.1",
      "令和元/5/1", "R元.5.1", "令和年5月1日", "X6.4.1",
      "RR6.4.1", "R 6.4.1", "令和 6年4月1日", "平成元年",
      // Weekdays.
      "2024/4/1 (月)", "2024/4/1(月", "2024/4/1()",
      "2024/4/1）月）", "2024/4/1)月)", "2024/4/1(Mo)", "2024/4/1(Monday)", "2024/4/1(年)",
      "2024/4/1(月)(月)", "(月)2024/4/1", "2024/4/1(月)9:00",
      // The ISO form elsewhere, and broken.
      "2024/04/01T09:00", "2024.04.01T09:00", "2024年4月1日T09:00", "R06-04-01T09:00",
      "2024-04-01(月)T09:00", "2024-04-01 T09:00", "2024-04-01T 09:00", "2024-04-01t09:00",
      "2024-04-01T", "2024-04-01T09", "2024-04-01T9時5分", "2024-04-01T09:00 PM",
      "2024-04-01T午後9:00",
      // Broken times.
      "2024/4/19:05", "2024/4/1 24:00", "2024/4/1 9:60", "2024/4/1 9:05:60", "2024/4/1 9:05:",
      "2024/4/1 9:05:5", "2024/4/1 9:05x", "2024/4/1 9", "2024/4/1 9:", "24:00", "9:60", "9:5",
      "9:005", "9:05:5", "9:05:60", "9:05:30.", "9:05:30.x", "9", ":05", "123:00", "9.05",
      "9:05:30:00", "13:00 PM", "13:00 AM", "午後13:00", "午前9:00 AM", "9:00 AM PM",
      "9:00 A.M.", "9:00 AMX", "9:00 M", "午後", "9時5", "9時5分30", "9時60分",
      "9時5分60秒", "24時0分", "9時5分 PM", "9時:5分",
      // Offsets with no date, or broken.
      "9:00Z", "9:00+09:00", "午後3時5分Z", "2024-04-01Z", "2024/4/1Z", "2024/4/1 9:00 +09:00",
      "2024-04-01T09:00+9", "2024-04-01T09:00+24:00", "2024-04-01T09:00+09:60",
      "2024-04-01T09:00+09:0", "2024-04-01T09:00+090", "2024-04-01T09:00+09:", "2024-04-01T09:00+",
      "2024-04-01T09:00ZZ", "2024-04-01T09:00Z+09:00", "2024-04-01T09:00+09:00:00",
      "2024-04-01T09:00 Z",
  };
  for (const std::string& c : cases) {
    const std::string text = encoded(c);
    int64_t value = 12345;
    EXPECT_FALSE(readDateTime(text.c_str(), &value)) << c;
    EXPECT_EQ(value, 12345) << c;
  }
}

TEST_P(ReadDateTimeTest, ReadsAYearAndMonthAsItsFirstDayAndAnHourAlone) {
  // As the year-and-month and hour formats of spreadsheets show them.
  const std::vector<ReadableCase> readable = {
      {"2024年4月", at(2024, 4, 1)},
      {"２０２４年１２月", at(2024, 12, 1)},
      {"2024/4", at(2024, 4, 1)},
      {"2024/04", at(2024, 4, 1)},
      {"2024-04", at(2024, 4, 1)},
      {"２０２４／４", at(2024, 4, 1)},
      {" 2024/4　", at(2024, 4, 1)},
      {"令和6年4月", at(2024, 4, 1)},
      {"令和元年5月", at(2019, 5, 1)},
      {"R6.4", at(2024, 4, 1)},
      {"R6/4", at(2024, 4, 1)},
      {"h31-4", at(2019, 4, 1)},
      // A month that its era shares with the one before.
      {"平成元年1月", at(1989, 1, 1)},
      {"H1.1", at(1989, 1, 1)},
      {"昭和64年1月", at(1989, 1, 1)},
      {"15時", timeOfDay(15, 0)},
      {"0時", timeOfDay(0, 0)},
      {"午後3時", timeOfDay(15, 0)},
      {"午前12時", timeOfDay(0, 0)},
      {"令和6年4月1日 午後3時", at(2024, 4, 1, 15, 0)},
      {"2024/4/1 9時", at(2024, 4, 1, 9, 0)},
      {"R6.4.1(月) 15時", at(2024, 4, 1, 15, 0)},
  };
  for (const ReadableCase& c : readable) {
    const std::string text = encoded(c.text);
    SCOPED_TRACE(c.text);
    int64_t value = -1;
    EXPECT_TRUE(readDateTime(text.c_str(), &value));
    EXPECT_EQ(value, c.value);
  }
  const std::vector<std::string> refused = {
      // 2024.4 is a number; a year of another length; no month that exists.
      "2024.4", "２０２４．４", "24/4", "202/4", "2024/0", "2024/13", "2024/004", "2024年0月",
      "2024年13月",
      // Something after the month, or a separator too many.
      "2024/4/", "2024-04-", "R6.4.", "2024/4 9:00", "2024年4月 午後3時", "2024-04T09:00",
      "2024年4月(月)", "2024/4 (月)", "2024年4月1", "2024/4-1",
      // Months of no day in their era.
      "令和元年4月", "R1.4", "S64.2", "平成31年5月", "明治46年1月",
      // Hours that are none, or not whole.
      "24時", "午後13時", "午前13時", "9時5", "9時30秒", "時", "午後3", "2024/4/1 25時",
  };
  for (const std::string& c : refused) {
    const std::string text = encoded(c);
    int64_t value = 12345;
    EXPECT_FALSE(readDateTime(text.c_str(), &value)) << c;
    EXPECT_EQ(value, 12345) << c;
  }
}

TEST_P(ReadDateTimeTest, OrdersInTime) {
  const std::vector<std::string> texts = {
      "0:00",
      "0:00:00.000001",
      "午前9時0分",
      "午後11:59:59.999999",
      "0001/1/1",
      "0001/1/1 0:00:01",
      "M45.7.29",
      "大正元年7月30日",
      "昭和64年1月7日 23:59",
      "平成元年1月8日",
      "平成31年4月30日",
      "H31.4.30 23:59:59.999999",
      "令和元年5月1日",
      "2019/5/1 0:00:00.000001",
      "2019-05-01T09:00:01+09:00",
      "2019/5/1 午前9:00",
      "2019/5/1 9:00:00.5",
      "2019/5/1 12:00 PM",
      "2019年5月1日 午後1時0分",
      "2019-05-01T09:00-05:00",
      "2019/5/1 11:59 PM",
      "R1.5.2",
      "2024/2/28",
      "2024/2/29",
      "２０２４／３／１",
      "9999/12/31 23:59:59.999999",
  };
  int64_t previous = INT64_MIN;
  std::string previousText = "(start)";
  for (const std::string& t : texts) {
    const std::string text = encoded(t);
    int64_t value = 0;
    ASSERT_TRUE(readDateTime(text.c_str(), &value)) << t;
    EXPECT_LT(previous, value) << previousText << " before " << t;
    previous = value;
    previousText = t;
  }
}

TEST_P(ReadDateTimeTest, ReadsOneInstantAlikeInEachForm) {
  const std::vector<std::string> texts = {
      "2024/4/1",
      "2024-04-01 0:00",
      "2024-04-01T09:00+09:00",
      "2024-04-01T00:00Z",
      "2024-03-31T15:00-09:00",
      "2024年4月1日 午前0時0分",
      "R6.4.1 12:00 AM",
      "令和６年４月１日（月）　午前１２：００",
  };
  for (const std::string& t : texts) {
    const std::string text = encoded(t);
    int64_t value = 0;
    EXPECT_TRUE(readDateTime(text.c_str(), &value)) << t;
    EXPECT_EQ(value, 62'135'683'200'000'000 + (738977 - 719163) * kDay) << t;
  }
}

// Every full-width form of an ASCII character stands for it, and the
// ideographic space for the space: a text written so, wholly or in part,
// reads as its ASCII form does.
TEST_P(ReadDateTimeTest, ReadsFullWidthFormsAsAscii) {
  const std::vector<std::string> texts = {
      "2024/4/1", "2024-04-01", "2024.4.1", "R6.4.1", "h31/4/30", "2024/4/1(Mon)",
      "2024/4/1 9:05:30.25", "2024/4/1 3:05 PM", "2024/4/1 12:00 am", " 9:05 ",
      "2024-04-01T09:05:00+09:00", "2024-03-31T19:00-05:00", "2024-04-01T00:00Z",
      "2024-04-01T09:00+0900",
      // What fails in ASCII fails in full width.
      "24/4/1", "2024/4/1 (Mon)", "2024-04-01T09:00 PM", "9:05:30.", "2024/4/1 9:00 +09:00",
      "X6.4.1",
  };
  for (const std::string& ascii : texts) {
    int64_t expected = 12345;
    const bool readable = readDateTime(ascii.c_str(), &expected);
    for (const size_t step : {1, 2, 3}) {
      const std::string text = encoded(testing::widen(ascii, step));
      SCOPED_TRACE(ascii + " widened every " + std::to_string(step));
      int64_t value = 12345;
      EXPECT_EQ(readDateTime(text.c_str(), &value), readable);
      EXPECT_EQ(value, expected);
    }
  }
}

// ---------------------------------------------------------------------------
// Byte by byte.

TEST(ReadDateTimeBytesTest, TakesShiftJisCharactersWhole) {
  // A trail byte that is ASCII is never read as that: full-width ５ is
  // 82 54 ("T"), セ is 83 5A ("Z"), ギ is 83 4D ("M"), Ａ is 82 60.
  int64_t value = 0;
  EXPECT_TRUE(readDateTime("2024-04-0\x82\x54T09:00", &value));
  EXPECT_EQ(value, at(2024, 4, 5, 9, 0));
  const char* const kUnreadable[] = {
      "2024-04-01\x82\x54" "09:00",  // ５ where T stands
      "2024-04-01T09:00\x83Z",       // セ
      "9:00 \x82\x61m",              // Ｂ (82 61, "a"), then m
      "\x83M6.4.1",                  // ギ, then an era's year
      "2024/4/1 9:00\x83" "1",       // a lead byte before a digit
      "2024\x94",                    // a lead byte at the end
      "\x82",                        // and alone
      "\x82\x4F\x82",                // after a digit
      "2024/4/1\x82\x59",            // the character after ９
      "2024/4/1\x82\x4E",            // the character before ０
  };
  for (const char* text : kUnreadable) {
    EXPECT_FALSE(readDateTime(text, &value)) << text;
  }
}

// Each character is read on its own, whatever the encoding of the one
// before it.
TEST(ReadDateTimeBytesTest, ReadsEachCharacterOnItsOwn) {
  const std::pair<const char*, int64_t> kMixed[] = {
      // ２０２４ in Shift_JIS, with ASCII.
      {"\x82\x51\x82\x4F\x82\x51\x82\x53/4/1", at(2024, 4, 1)},
      // 年 in UTF-8, 月 and 日 in Shift_JIS.
      {"2024\xE5\xB9\xB4" "4\x8C\x8E" "1\x93\xFA", at(2024, 4, 1)},
      // 令和 in Shift_JIS, 年月日 in UTF-8.
      {"\x97\xDF\x98\x61" "6\xE5\xB9\xB4" "4\xE6\x9C\x88" "1\xE6\x97\xA5", at(2024, 4, 1)},
      // ２ in UTF-8, a full-width blank in Shift_JIS.
      {"\xEF\xBC\x92" "024/4/1\x81\x40", at(2024, 4, 1)},
      // 午後 in Shift_JIS, 時分 in UTF-8.
      {"2024/4/1 \x8C\xDF\x8C\xE3" "3\xE6\x99\x82" "5\xE5\x88\x86", at(2024, 4, 1, 15, 5)},
  };
  for (const auto& [text, expected] : kMixed) {
    int64_t value = 0;
    EXPECT_TRUE(readDateTime(text, &value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
}

}  // namespace
}  // namespace qarvel
