/*
 * Checks the conversion between day counts and calendar times in both directions. Day 0 is
 * 1899-12-30 and the fraction is the time of day. One table drives the conversion to calendar
 * fields and then back, and a second test covers values outside the supported years.
 */
#include "platform/calendar_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantor::platform {
namespace {

struct DateCase {
  double dateTime;
  int year, month, day, hour, minute, second;
};

TEST(CalendarTimeTest, DayCountsToCalendarTimes) {
  // In 50703.0 / 86400 the 50703 seconds are 14 hours (50400), 5 minutes (300) and 3 seconds. For
  // -1.25 the whole part selects 1899-12-29 and the 0.25 adds six hours.
  const DateCase cases[] = {
      {0.0, 1899, 12, 30, 0, 0, 0},
      {1.0, 1899, 12, 31, 0, 0, 0},
      {2.0, 1900, 1, 1, 0, 0, 0},
      {60.0, 1900, 2, 28, 0, 0, 0},  // 1900 is no leap year
      {61.0, 1900, 3, 1, 0, 0, 0},
      {25569.0, 1970, 1, 1, 0, 0, 0},
      {45816.5, 2025, 6, 8, 12, 0, 0},
      {45816.0 + 50703.0 / 86400, 2025, 6, 8, 14, 5, 3},
      {45716.0, 2025, 2, 28, 0, 0, 0},
      {45717.0, 2025, 3, 1, 0, 0, 0},
      {36585.0, 2000, 2, 29, 0, 0, 0},  // 2000 is one
      {-1.25, 1899, 12, 29, 6, 0, 0},   // the fraction counts forward from midnight
      {-0.5, 1899, 12, 30, 12, 0, 0},
      {-657434.0, 100, 1, 1, 0, 0, 0},
      {2958465.0 + 86399.0 / 86400, 9999, 12, 31, 23, 59, 59},
      {45816.0 + 0.4 / 86400, 2025, 6, 8, 0, 0, 0},      // rounds down to the second
      {45816.0 + 86399.6 / 86400, 2025, 6, 9, 0, 0, 0},  // rounds up into the next day
  };
  for (const auto& c : cases) {
    const auto time = dateTimeToCalendarTime(c.dateTime);
    // The optional is dereferenced below, so an empty one must end the test here.
    ASSERT_TRUE(time.has_value()) << c.dateTime;
    EXPECT_EQ(time->year, c.year) << c.dateTime;
    EXPECT_EQ(time->month, c.month) << c.dateTime;
    EXPECT_EQ(time->day, c.day) << c.dateTime;
    EXPECT_EQ(time->hour, c.hour) << c.dateTime;
    EXPECT_EQ(time->minute, c.minute) << c.dateTime;
    EXPECT_EQ(time->second, c.second) << c.dateTime;
    // Back again, to the rounded second (-0.5 and 0.5 are the same time).
    if (c.dateTime > -1.0 && c.dateTime < 0.0)
      continue;
    // Rounding to whole seconds moves a time by up to half a second, hence a tolerance of one
    // second.
    EXPECT_NEAR(calendarTimeToDateTime(*time), c.dateTime, 1.0 / 86400) << c.dateTime;
  }
}

// The first two values lie one day beyond the limits, the years 100 and 9999. NaN compares false
// with both limits, so it has to be refused as well.
TEST(CalendarTimeTest, OutOfRangeDayCountsFail) {
  const double bad[] = {-657435.0,
                        2958466.0,
                        1e300,
                        -1e300,
                        std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()};
  for (double dateTime : bad)
    EXPECT_FALSE(dateTimeToCalendarTime(dateTime)) << dateTime;
}

}  // namespace
}  // namespace vantor::platform
