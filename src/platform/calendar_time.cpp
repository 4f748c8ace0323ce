/*
 * Converts through a day number counted from 1970-01-01, which kDay0 shifts to and from the
 * date-time's own day 0. The time of day travels apart, as a fraction without sign. Reading rounds
 * it to whole seconds and leaves milliseconds at 0, while writing counts them in.
 */
#include "platform/calendar_time.h"

#include <cmath>
#include <cstdint>

namespace vantor::platform {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back (the era-based
// algorithms are exact for every year).
int64_t daysFromCivil(int64_t year, int month, int day) {
  // Years start in March here, so a leap day comes last and shifts no later month.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(int64_t days, CalendarTime& time) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Taking off the leap days keeps a cycle's last day in its year: day 1460 gives 1459 / 365 = 3,
  // not 4.
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  time.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  time.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2));
}

const int64_t kDay0 = daysFromCivil(1899, 12, 30);
constexpr int kSecondsPerDay = 86400;
// Day counts of 0100-01-01 and of 9999-12-31, the range a date-time may take.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958466.0;

}  // namespace

std::optional<CalendarTime> dateTimeToCalendarTime(double dateTime) {
  // Written as a negated range so that NaN fails too. The lower bound lies a day further out
  // because -657434.75 is still 0100-01-01, at 18:00.
  if (!(dateTime > kFirstDay - 1.0 && dateTime < kLastDay))
    return std::nullopt;
  const double wholeDays = std::trunc(dateTime);
  int64_t days = static_cast<int64_t>(wholeDays);
  int64_t seconds = std::llround(std::fabs(dateTime - wholeDays) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {  // rounded up to the next midnight
    seconds -= kSecondsPerDay;
    ++days;
  }
  CalendarTime time;
  civilFromDays(kDay0 + days, time);
  // Rounding can carry the last half second of 9999 into year 10000, so the year is checked again.
  if (time.year < 100 || time.year > 9999)
    return std::nullopt;
  time.hour = static_cast<int>(seconds / 3600);
  time.minute = static_cast<int>(seconds / 60 % 60);
  time.second = static_cast<int>(seconds % 60);
  return time;
}

double calendarTimeToDateTime(const CalendarTime& time) {
  const int64_t days = daysFromCivil(time.year, time.month, time.day) - kDay0;
  const double fraction =
      (time.hour * 3600.0 + time.minute * 60.0 + time.second + time.millisecond / 1000.0) /
      kSecondsPerDay;
  // Before day 0 the fraction still counts forward from midnight.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

}  // namespace vantor::platform
