// The 记录时间 text of a reply-window record: a local date-time in whole
// seconds, written without leading zeros and with trailing zero parts left
// out (2025年6月8日10时5分3秒; midnight 2025年6月8日), and read back leniently
// (full-width digits, "-", ".", "/", ":" as separators).
//
// Every text that formatRecordTime writes reads back to the time it was
// written from.
//
// Thread-safe: pure functions.
#ifndef VANTOR_CORE_RECORD_TIME_H_
#define VANTOR_CORE_RECORD_TIME_H_

#include <string>
#include <string_view>

#include "platform/calendar_time.h"

namespace vantor::core {

// The date-time a text that does not read back stands for: older than any
// freshness limit.
inline constexpr platform::CalendarTime kUnreadableRecordTime{100, 1, 1, 0, 0, 0, 0};

// Returns the 记录时间 text of `time` (its milliseconds are ignored).
std::string formatRecordTime(const platform::CalendarTime& time);

// Reads a 记录时间 text; kUnreadableRecordTime when it is not one or names no
// valid date and time of the years 100 to 9999. Milliseconds are 0.
platform::CalendarTime parseRecordTime(std::string_view text);

}  // namespace vantor::core

#endif  // VANTOR_CORE_RECORD_TIME_H_
