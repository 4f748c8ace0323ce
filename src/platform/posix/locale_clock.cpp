#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace vantor::platform {

// A time format that shows hours on the 12-hour clock uses %I, %l or %r.
bool systemLocaleUses24HourClock() noexcept {
  locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0))
    return true;
  const char* format = nl_langinfo_l(T_FMT, locale);
  const bool twelveHour = format != nullptr && (std::strstr(format, "%I") != nullptr ||
                                                std::strstr(format, "%l") != nullptr ||
                                                std::strstr(format, "%r") != nullptr);
  freelocale(locale);
  return !twelveHour;
}

}  // namespace vantor::platform
