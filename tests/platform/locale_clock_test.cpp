/*
 * Checks how the 12- or 24-hour answer is decided: scoped overrides stack and undo themselves in
 * reverse order, and outside Windows the locale named by the environment decides.
 */
#include "platform/locale_clock.h"
#include "platform/locale_clock_testing.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <stdlib.h>

#include <string>
#endif

namespace vantor::platform {
namespace {

TEST(LocaleClockTest, OverridesNestAndRestore) {
  // The machine's own answer differs between systems, so it is recorded here and compared at the
  // end.
  const bool system = localeUses24HourClock();
  {
    ScopedLocaleClockOverride twelve(false);
    EXPECT_FALSE(localeUses24HourClock());
    {
      ScopedLocaleClockOverride twentyFour(true);
      EXPECT_TRUE(localeUses24HourClock());
    }
    EXPECT_FALSE(localeUses24HourClock());
  }
  EXPECT_EQ(localeUses24HourClock(), system);
}

#ifndef _WIN32
// The environment chooses the C library's locale; what cannot be read is 24-hour.
TEST(LocaleClockPosixTest, EnvironmentLocaleDecides) {
  const char* saved = getenv("LC_ALL");
  // Copied because the setenv calls below may invalidate the storage getenv returned.
  const std::string previous = saved != nullptr ? saved : "";
  for (const char* locale : {"C", "POSIX", "xx_NOWHERE.UTF-8"}) {
    setenv("LC_ALL", locale, 1);
    EXPECT_TRUE(localeUses24HourClock()) << locale;
  }
  if (saved != nullptr) {
    setenv("LC_ALL", previous.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}
#endif

}  // namespace
}  // namespace vantor::platform
