/*
 * One process-wide atomic holds -1 while the backend decides and 0 or 1 while an override pins the
 * answer, and each override restores the value it replaced, which is why they must nest.
 */
#include "platform/locale_clock.h"
#include "platform/locale_clock_testing.h"

#include <atomic>

namespace vantor::platform {

// The backend's reading of the system setting.
bool systemLocaleUses24HourClock() noexcept;

namespace {

constexpr int kNoOverride = -1;
std::atomic<int> clockOverride{kNoOverride};

}  // namespace

bool localeUses24HourClock() noexcept {
  const int pinned = clockOverride.load();
  return pinned == kNoOverride ? systemLocaleUses24HourClock() : pinned == 1;
}

ScopedLocaleClockOverride::ScopedLocaleClockOverride(bool uses24Hour) noexcept
    : previous_(clockOverride.exchange(uses24Hour ? 1 : 0)) {}

ScopedLocaleClockOverride::~ScopedLocaleClockOverride() {
  clockOverride.store(previous_);
}

}  // namespace vantor::platform
