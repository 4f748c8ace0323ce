// The machine's local time.
//
// Thread-safe.
#ifndef VANTOR_PLATFORM_LOCAL_TIME_H_
#define VANTOR_PLATFORM_LOCAL_TIME_H_

#include "platform/calendar_time.h"

namespace vantor::platform {

// Returns the current local date and time, with its milliseconds.
CalendarTime localTimeNow() noexcept;

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_LOCAL_TIME_H_
