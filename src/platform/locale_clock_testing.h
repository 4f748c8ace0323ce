// Test hook of the locale clock (locale_clock.h), kept apart from it so that
// production code cannot reach it by accident.
//
// Thread-safe: an override holds for every thread while it lives.
#ifndef VANTOR_PLATFORM_LOCALE_CLOCK_TESTING_H_
#define VANTOR_PLATFORM_LOCALE_CLOCK_TESTING_H_

namespace vantor::platform {

// Makes localeUses24HourClock give `uses24Hour` until destroyed; the previous
// answer comes back then. Overrides nest; REQUIRES: destroyed in reverse order.
class ScopedLocaleClockOverride {
 public:
  explicit ScopedLocaleClockOverride(bool uses24Hour) noexcept;
  ScopedLocaleClockOverride(const ScopedLocaleClockOverride&) = delete;
  ScopedLocaleClockOverride& operator=(const ScopedLocaleClockOverride&) = delete;
  ~ScopedLocaleClockOverride();

 private:
  int previous_;
};

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_LOCALE_CLOCK_TESTING_H_
