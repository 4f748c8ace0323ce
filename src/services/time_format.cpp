/*
 * Builds date-time texts in two steps: a preset and a part choose a date picture and a time
 * picture, then formatSystemTime has the platform format both and joins the results. For presets,
 * the choice between 12 and 24 hours is made in the time picture itself, by rewriting its hour
 * letters before formatting.
 */
#include "services/time_format.h"

#include "platform/calendar_time.h"
#include "platform/date_picture.h"
#include "platform/local_time.h"
#include "platform/locale_clock.h"
#include "services/text_replace.h"

namespace vantor::services {
namespace {

struct PresetPictures {
  std::string_view date;
  std::string_view time;
  std::string_view monthDay;
  std::string_view hourMinute;
  std::string_view minuteSecond;
};

// Indexed by DateTimePreset's numbers, so the rows must keep that order. The blank that ends a
// date picture separates it from the time when both are shown.
constexpr PresetPictures kPresets[] = {
    {"yyyy年MM月dd日 ", "hh时mm分ss秒", "MM月dd日", "hh时mm分", "mm分ss秒"},
    {"yyyy-MM-dd ", "hh:mm:ss", "MM-dd", "hh:mm", "mm:ss"},
    {"yyyy/MM/dd ", "hh/mm/ss", "MM/dd", "hh/mm", "mm/ss"},
    {"yyyyMMdd", "hhmmss", "MMdd", "hhmm", "mmss"},
};

std::string_view trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  // At least one non-blank exists here, so the last one is found too; the + 1 includes it in the
  // length.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool uses24HourClock(ClockKind clock) {
  if (clock == ClockKind::kTwentyFourHour)
    return true;
  if (clock == ClockKind::kTwelveHour)
    return false;
  return isLocale24Hour() == 1;
}

}  // namespace

double currentDateTime() {
  return platform::calendarTimeToDateTime(platform::localTimeNow());
}

int isLocale24Hour() {
  return platform::localeUses24HourClock() ? 1 : 0;
}

std::string formatSystemTime(double dateTime, std::string_view datePicture,
                             std::string_view timePicture, bool force24Hour) {
  const std::optional<platform::CalendarTime> time = platform::dateTimeToCalendarTime(dateTime);
  if (!time)
    return {};
  return platform::formatDatePicture(*time, datePicture) +
         platform::formatTimePicture(*time, timePicture, force24Hour);
}

std::string formatDateTime(std::optional<double> dateTime, int preset, int part, ClockKind clock) {
  // Checked before indexing: a preset of 7 takes row 0 rather than reading past the table.
  const bool known = preset >= DateTimePreset::kChinese && preset <= DateTimePreset::kCompact;
  const PresetPictures& pictures = kPresets[known ? preset : DateTimePreset::kChinese];
  std::string_view datePicture;
  std::string_view timePicture;
  switch (part) {
    case DateTimePart::kDate:
      datePicture = trimBlanks(pictures.date);
      break;
    case DateTimePart::kMonthDay:
      datePicture = pictures.monthDay;
      break;
    case DateTimePart::kTime:
      timePicture = pictures.time;
      break;
    case DateTimePart::kHourMinute:
      timePicture = pictures.hourMinute;
      break;
    case DateTimePart::kMinuteSecond:
      timePicture = pictures.minuteSecond;
      break;
    default:
      datePicture = pictures.date;
      timePicture = pictures.time;
      break;
  }
  std::string time(timePicture);
  // Only the hours change: hhmmss becomes HHmmss, so force24Hour can keep its default of false
  // below.
  if (uses24HourClock(clock))
    time = replaceText(time, "hh", "HH", {.caseSensitive = true});
  // The argument of value_or is evaluated first, so the clock is read even when dateTime is given.
  return formatSystemTime(dateTime.value_or(currentDateTime()), datePicture, time);
}

}  // namespace vantor::services
