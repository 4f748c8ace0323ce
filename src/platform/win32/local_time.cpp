/*
 * Reads the wall clock in the system's time zone with one GetLocalTime call, so all the fields
 * describe the same instant.
 */
#include "platform/local_time.h"

#include <windows.h>

namespace vantor::platform {

CalendarTime localTimeNow() noexcept {
  SYSTEMTIME local;
  GetLocalTime(&local);
  CalendarTime time;
  time.year = local.wYear;
  time.month = local.wMonth;
  time.day = local.wDay;
  time.hour = local.wHour;
  time.minute = local.wMinute;
  time.second = local.wSecond;
  time.millisecond = local.wMilliseconds;
  return time;
}

}  // namespace vantor::platform
