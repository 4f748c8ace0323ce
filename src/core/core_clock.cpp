#include "core/core_clock.h"

#include <algorithm>
#include <atomic>

#include "platform/local_time.h"
#include "platform/message_pump.h"

namespace vantor::core {
namespace {

class RealClock final : public CoreClock {
 public:
  platform::CalendarTime localNow() override { return platform::localTimeNow(); }
  void pause(int64_t milliseconds) override { platform::delayProcessingEvents(milliseconds); }
  void pauseUnlessWoken(platform::EventHandle wake, int64_t milliseconds) override {
    const int64_t bounded = std::clamp<int64_t>(milliseconds, 0, platform::kInfiniteWait - 1);
    platform::waitEventHandle(wake, static_cast<uint32_t>(bounded), /*serviceMessages=*/true);
  }
};

// Never destroyed: threads of the plugin may still pause on it while static
// destructors run at process exit.
RealClock& realClock() {
  static RealClock* const clock = new RealClock();
  return *clock;
}
std::atomic<CoreClock*> installedClock{nullptr};

// Seconds since 0001-01-01 of the proleptic Gregorian calendar.
int64_t secondsOf(const platform::CalendarTime& time) {
  // Days from civil (H. Hinnant's algorithm), shifted so that March starts the year.
  const int64_t year = time.year - (time.month <= 2 ? 1 : 0);
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t monthIndex = time.month > 2 ? time.month - 3 : time.month + 9;
  const int64_t dayOfYear = (153 * monthIndex + 2) / 5 + time.day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int64_t days = era * 146097 + dayOfEra;
  return ((days * 24 + time.hour) * 60 + time.minute) * 60 + time.second;
}

}  // namespace

CoreClock& coreClock() {
  CoreClock* clock = installedClock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : realClock();
}

void setCoreClock(CoreClock* clock) {
  installedClock.store(clock, std::memory_order_release);
}

int64_t secondsBetween(const platform::CalendarTime& earlier, const platform::CalendarTime& later) {
  return secondsOf(later) - secondsOf(earlier);
}

}  // namespace vantor::core
