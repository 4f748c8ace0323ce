/*
 * Checks that a record time survives being written as text and read back. Tables pin the text
 * formatRecordTime gives for chosen times, the spellings parseRecordTime accepts and the texts it
 * must refuse; loops then send a whole day and whole years through both functions. Parsed times
 * are compared field by field with sameTime, while show only makes a failed formatting check
 * readable. The tests share no state and can run in any order.
 */
#include "core/record_time.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::core {
namespace {

using platform::CalendarTime;

// Milliseconds count as well, so a parsed time equals a table entry only if its millisecond came
// back as 0.
bool sameTime(const CalendarTime& a, const CalendarTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
}

// Numbers are not padded: 2025, 6, 8, 10, 5, 3, 0 shows as 2025-6-8 10:5:3.0.
std::string show(const CalendarTime& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
         " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
         std::to_string(t.second) + "." + std::to_string(t.millisecond);
}

// The text ends after the last of hour, minute and second that is not 0, and a zero before that
// part stays: 0:07:00 ends in 0时7分 and 0:00:09 in 0时0分9秒. Milliseconds do not keep a part alive,
// so 10:20:00.500 still ends at the minute.
TEST(RecordTimeTest, WritesTrailingZeroPartsLeftOut) {
  struct Case {
    CalendarTime time;
    std::string text;
  };
  const Case cases[] = {
      {{2025, 6, 8, 10, 5, 3, 0}, "2025年6月8日10时5分3秒"},
      {{2025, 6, 8, 0, 0, 0, 0}, "2025年6月8日"},
      {{2025, 6, 8, 10, 0, 0, 0}, "2025年6月8日10时"},
      {{2025, 6, 8, 0, 7, 0, 0}, "2025年6月8日0时7分"},
      {{2025, 6, 8, 0, 0, 9, 0}, "2025年6月8日0时0分9秒"},
      {{2025, 12, 31, 23, 59, 59, 999}, "2025年12月31日23时59分59秒"},
      {{100, 1, 1, 0, 0, 0, 0}, "100年1月1日"},
      {{9999, 10, 20, 10, 20, 0, 500}, "9999年10月20日10时20分"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatRecordTime(c.time), c.text) << show(c.time);
  }
}

// Time parts missing at the end read as 0. Separators need not agree with each other: 2025／6．8
// mixes two full-width marks, and a colon time may still end in 秒.
TEST(RecordTimeTest, ReadsLenientTexts) {
  struct Case {
    std::string text;
    CalendarTime time;
  };
  const Case cases[] = {
      {"2025年6月8日10时5分3秒", {2025, 6, 8, 10, 5, 3, 0}},
      {"2025年6月8日", {2025, 6, 8, 0, 0, 0, 0}},
      {"2025年6月8日10时", {2025, 6, 8, 10, 0, 0, 0}},
      {"2025年6月8日10时5分", {2025, 6, 8, 10, 5, 0, 0}},
      {"2025年06月08日09时05分03秒", {2025, 6, 8, 9, 5, 3, 0}},
      {"２０２５年６月８日１０时５分３秒", {2025, 6, 8, 10, 5, 3, 0}},
      {"2025-6-8 10:5:3", {2025, 6, 8, 10, 5, 3, 0}},
      {"2025.06.08.10.05.03", {2025, 6, 8, 10, 5, 3, 0}},
      {"2025/6/8/10/5/3", {2025, 6, 8, 10, 5, 3, 0}},
      {"2025:6:8:10:5:3", {2025, 6, 8, 10, 5, 3, 0}},
      {"2025－6－8　10：5：3", {2025, 6, 8, 10, 5, 3, 0}},
      {"2025／6．8", {2025, 6, 8, 0, 0, 0, 0}},
      {"2025-6-8 10:5:3秒", {2025, 6, 8, 10, 5, 3, 0}},
      {"2025-6-8", {2025, 6, 8, 0, 0, 0, 0}},
      {"2024年2月29日", {2024, 2, 29, 0, 0, 0, 0}},
      {"2000年2月29日", {2000, 2, 29, 0, 0, 0, 0}},
      {"100年1月1日", {100, 1, 1, 0, 0, 0, 0}},
      // Parts without separators are read by their digit counts.
      {"20250608", {2025, 6, 8, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_PRED2(sameTime, parseRecordTime(c.text), c.time) << c.text;
  }
}

// A refused text gives the one fixed time and no partly filled date, so callers can compare with
// kUnreadableRecordTime.
TEST(RecordTimeTest, BadTextsGiveTheUnreadableTime) {
  const char* const cases[] = {
      "",                          // a cleared record
      "abc",                       //
      "2025年6月",                 // day 0
      "2025年13月1日",             // month 13
      "2025年0月1日",              //
      "2025年2月29日",             // not a leap year
      "1900年2月29日",             //
      "2025年4月31日",             //
      "2025年6月8日24时",          //
      "2025年6月8日10时60分",      //
      "2025年6月8日10时5分60秒",   //
      "99年1月1日",                // before the year 100
      "0年1月1日",                 //
      "2025年6月8日10时5分3秒x",   // something after the end
      "2025年6月8日10时5分3秒秒",  //
      "2025年6月8日 ",             // a blank where an hour may stand, then the end
      "2025年6月8日10点",          // an unknown mark
      "2025--6-8",                 // two separators
      "2025年6月8日10时5分3秒 ",   //
      "12025年6月8日",             // five year digits
      "2025年6月8日123时",         //
      "-2025年6月8日",             //
      "2025年6月8日T10:05:03",     //
  };
  for (const char* text : cases) {
    EXPECT_PRED2(sameTime, parseRecordTime(text), kUnreadableRecordTime) << text;
  }
}

// Runs through all 86400 seconds of a leap day, so it also meets each shortened form, from
// midnight with no time part to a full hour, minute and second. ASSERT ends the test at the first
// mismatch, which avoids thousands of equal failures.
TEST(RecordTimeTest, EverySecondOfADayReadsBack) {
  CalendarTime time{2024, 2, 29, 0, 0, 0, 0};
  for (time.hour = 0; time.hour < 24; ++time.hour) {
    for (time.minute = 0; time.minute < 60; ++time.minute) {
      for (time.second = 0; time.second < 60; ++time.second) {
        const std::string text = formatRecordTime(time);
        ASSERT_PRED2(sameTime, parseRecordTime(text), time) << text;
      }
    }
  }
}

// Each month is tried up to day 31, so impossible dates are formatted too and must come back
// unreadable. The years include 1900, which has no February 29, and 2000, which has one.
TEST(RecordTimeTest, EveryDayOfSomeYearsReadsBack) {
  for (int year : {100, 999, 1900, 2000, 2024, 2025, 9999}) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        const CalendarTime time{year, month, day, 7, 0, 0, 0};
        const CalendarTime read = parseRecordTime(formatRecordTime(time));
        if (!sameTime(read, kUnreadableRecordTime)) {
          EXPECT_PRED2(sameTime, read, time) << formatRecordTime(time);
        } else {
          // Only days the month does not have fail.
          EXPECT_GE(day, 29) << formatRecordTime(time);
        }
      }
    }
  }
}

// The text has no place for milliseconds, so 789 comes back as 0 and the other fields are
// unchanged.
TEST(RecordTimeTest, MillisecondsAreDropped) {
  const CalendarTime time{2025, 6, 8, 10, 5, 3, 789};
  CalendarTime expected = time;
  expected.millisecond = 0;
  EXPECT_PRED2(sameTime, parseRecordTime(formatRecordTime(time)), expected);
}

}  // namespace
}  // namespace vantor::core
