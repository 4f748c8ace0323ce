// Date and time pictures: the picture language of the Windows date and time
// formatting, written once for both builds.
//
// Date pictures: "d" the day, "dd" the day in two digits, "M"/"MM" the month,
// "y" the year's last two digits without a leading zero, "yy" with it, "yyyy"
// (or longer) the year in four digits (0926 for 926). Time pictures: "h"/"hh" the hour of the
// 12-hour clock (1 to 12), "H"/"HH" of the 24-hour clock, "m"/"mm" the minute,
// "s"/"ss" the second; a doubled letter pads to two digits. Text in single
// quotes is copied without its quotes ("''", in quoted text or out, gives one
// quote: 'o''clock' gives o'clock); every other
// character is copied, two-byte GBK characters whole, so their second bytes are
// never read as picture letters. Names of days and months and the
// morning/afternoon marker take no part: their letters are copied. Each result
// is at most kMaxPictureResult bytes: it ends before the first element or
// character that does not fit.
//
// Thread-safe: pure functions; no locale or code page of the system is used.
#ifndef VANTOR_PLATFORM_DATE_PICTURE_H_
#define VANTOR_PLATFORM_DATE_PICTURE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/calendar_time.h"

namespace vantor::platform {

// The most bytes a date or time picture gives.
inline constexpr size_t kMaxPictureResult = 49;

// Returns the GBK text of the date picture `picture` for `time`.
std::string formatDatePicture(const CalendarTime& time, std::string_view picture);

// Returns the GBK text of the time picture `picture` for `time`; with
// `force24Hour` the hours of "h" and "hh" are on the 24-hour clock as well.
std::string formatTimePicture(const CalendarTime& time, std::string_view picture,
                              bool force24Hour = false);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_DATE_PICTURE_H_
