#include <windows.h>

namespace vantor::platform {

// LOCALE_ITIME is "1" for the 24-hour clock and "0" for the 12-hour clock.
bool systemLocaleUses24HourClock() noexcept {
  wchar_t value[4] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, value, 4) == 0)
    return true;
  return value[0] != L'0';
}

}  // namespace vantor::platform
