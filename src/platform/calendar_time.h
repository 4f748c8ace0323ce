// Calendar times and the day-count date-times that the plugin passes around.
//
// A date-time is a day count with a fraction, day 0 being 1899-12-30 00:00:00
// (the Windows variant date): 45816.5 is 2025-06-08 12:00:00. Before day 0 the
// whole part counts back and the fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00:00). Conversions to calendar times round to the
// nearest second and accept the years 100 to 9999.
//
// Thread-safe: pure functions.
#ifndef VANTOR_PLATFORM_CALENDAR_TIME_H_
#define VANTOR_PLATFORM_CALENDAR_TIME_H_

#include <optional>

namespace vantor::platform {

struct CalendarTime {
  int year = 1899;
  int month = 12;  // 1..12
  int day = 30;    // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Returns the calendar time of `dateTime`, or nothing when it is not a number
// or lies outside the years 100 to 9999.
std::optional<CalendarTime> dateTimeToCalendarTime(double dateTime);

// Returns the date-time of `time`. REQUIRES: `time` holds a valid date.
double calendarTimeToDateTime(const CalendarTime& time);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_CALENDAR_TIME_H_
