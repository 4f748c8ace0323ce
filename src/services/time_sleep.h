// Sleeping in a unit of time while window messages are serviced.
//
// Thread-safe: each call services only the calling thread's messages.
#ifndef VANTOR_SERVICES_TIME_SLEEP_H_
#define VANTOR_SERVICES_TIME_SLEEP_H_

#include <cstdint>

namespace vantor::services {

enum class SleepUnit : int {
  kMilliseconds = 0,
  kSeconds = 1,
  kMinutes = 2,
  kHours = 3,
};

// Returns `duration` in `unit` as milliseconds, clamped to the longest delay
// the pump can wait; a negative duration gives 0. An unknown unit counts as
// milliseconds.
int64_t sleepMilliseconds(int64_t duration, SleepUnit unit);

// Waits `duration` in `unit` while servicing the calling thread's window
// messages (see platform/message_pump.h). Returns true.
bool sleepPumping(int64_t duration, SleepUnit unit = SleepUnit::kMilliseconds);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TIME_SLEEP_H_
