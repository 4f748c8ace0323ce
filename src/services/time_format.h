// Date-time texts from presets and pictures.
//
// Date-times are day counts with a fraction (see platform/calendar_time.h).
// Pictures are formatted by the plugin's own formatter (see
// platform/date_picture.h), GBK in and out, so that no code page of the system
// can garble them.
//
// Presets (date, time, month-day, hour-minute, minute-second pictures):
//   0 (and every value outside 0-3): "yyyy年MM月dd日 " "hh时mm分ss秒" "MM月dd日" "hh时mm分"
//   "mm分ss秒" 1: "yyyy-MM-dd " "hh:mm:ss" "MM-dd" "hh:mm" "mm:ss" 2: "yyyy/MM/dd " "hh/mm/ss"
//   "MM/dd" "hh/mm" "mm/ss" 3: "yyyyMMdd" "hhmmss" "MMdd" "hhmm" "mmss"
// Parts: 0 (and every value outside 1-5) date and time, 1 the date without its
// blanks at the ends, 2 month-day, 3 time, 4 hour-minute, 5 minute-second.
//
// Thread-safe.
#ifndef VANTOR_SERVICES_TIME_FORMAT_H_
#define VANTOR_SERVICES_TIME_FORMAT_H_

#include <optional>
#include <string>
#include <string_view>

namespace vantor::services {

enum class ClockKind : int {
  kLocale = 0,  // as the user's locale says; also every value other than 1 and 2
  kTwelveHour = 1,
  kTwentyFourHour = 2,
};

// Returns the current local date-time.
double currentDateTime();

// Returns 1 when the user's locale uses the 24-hour clock, 0 for the 12-hour clock.
int isLocale24Hour();

// Returns the date picture's text followed by the time picture's text for
// `dateTime`; the empty text when it is no date-time of the years 100 to 9999.
// With `force24Hour` the hours of "h" and "hh" are on the 24-hour clock too.
std::string formatSystemTime(double dateTime, std::string_view datePicture,
                             std::string_view timePicture, bool force24Hour = false);

// formatDateTime's presets and parts by name; the numbers are those above.
struct DateTimePreset {
  static constexpr int kChinese = 0;  // "yyyy年MM月dd日 " "hh时mm分ss秒"
  static constexpr int kDashes = 1;   // "yyyy-MM-dd " "hh:mm:ss"
  static constexpr int kSlashes = 2;  // "yyyy/MM/dd " "hh/mm/ss"
  static constexpr int kCompact = 3;  // "yyyyMMdd" "hhmmss"
};
struct DateTimePart {
  static constexpr int kDateAndTime = 0;
  static constexpr int kDate = 1;  // without its blanks at the ends
  static constexpr int kMonthDay = 2;
  static constexpr int kTime = 3;
  static constexpr int kHourMinute = 4;
  static constexpr int kMinuteSecond = 5;
};

// Returns the `part` of `dateTime` (now when not given) in `preset`. On the
// 24-hour clock every "hh" of the time picture is read as "HH". With all
// defaults: "2025年06月08日 14时05分03秒".
std::string formatDateTime(std::optional<double> dateTime = std::nullopt,
                           int preset = DateTimePreset::kChinese,
                           int part = DateTimePart::kDateAndTime,
                           ClockKind clock = ClockKind::kLocale);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TIME_FORMAT_H_
