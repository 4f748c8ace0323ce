// Whether the user's locale shows times on the 24-hour clock.
//
// Windows: the user locale's time setting. Natively: the time format of the C
// library's locale as the environment selects it (LC_ALL, LC_TIME, LANG);
// 24-hour when it cannot be read. Tests pin the answer with
// ScopedLocaleClockOverride (locale_clock_testing.h).
//
// Thread-safe. An override holds for every thread while it lives.
#ifndef VANTOR_PLATFORM_LOCALE_CLOCK_H_
#define VANTOR_PLATFORM_LOCALE_CLOCK_H_

namespace vantor::platform {

// Returns true when the user's locale uses the 24-hour clock.
bool localeUses24HourClock() noexcept;

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_LOCALE_CLOCK_H_
