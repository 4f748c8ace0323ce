// The plugin core's clock: the local time it records and compares, and the
// fixed pauses of its waits (the 100 ms freshness checks, the 50 ms lock
// tries, the 400 ms resend pause, the heartbeat's second).
//
// The process has one clock, the real one unless a test installs another, so
// that tests run the core's waits at once and control the time it sees.
//
// Thread-safe: the real clock keeps no state; an installed clock must be safe
// to call from any thread and must outlive its installation.
#ifndef VANTOR_CORE_CORE_CLOCK_H_
#define VANTOR_CORE_CORE_CLOCK_H_

#include <cstdint>

#include "platform/calendar_time.h"
#include "platform/event_handle.h"

namespace vantor::core {

class CoreClock {
 public:
  virtual ~CoreClock() = default;

  // The current local date and time.
  virtual platform::CalendarTime localNow() = 0;

  // Pauses `milliseconds` while servicing the calling thread's window messages.
  virtual void pause(int64_t milliseconds) = 0;

  // Pauses as `pause` does, but ends early once `wake` is signalled (the
  // heartbeat's pause, which a disable cuts short). A clock without its own
  // form pauses in full.
  virtual void pauseUnlessWoken(platform::EventHandle wake, int64_t milliseconds) {
    (void)wake;
    pause(milliseconds);
  }
};

// The clock in force.
CoreClock& coreClock();

// Installs `clock` (nullptr: the real clock again). For tests.
void setCoreClock(CoreClock* clock);

// Whole seconds from `earlier` to `later` (negative when `later` comes first).
int64_t secondsBetween(const platform::CalendarTime& earlier, const platform::CalendarTime& later);

}  // namespace vantor::core

#endif  // VANTOR_CORE_CORE_CLOCK_H_
