/*
 * Converts a duration to milliseconds within the pump's limit, then waits that long while events
 * are processed.
 */
#include "services/time_sleep.h"

#include "platform/message_pump.h"

namespace vantor::services {

int64_t sleepMilliseconds(int64_t duration, SleepUnit unit) {
  int64_t scale = 1;
  switch (unit) {
    case SleepUnit::kSeconds:
      scale = 1000;
      break;
    case SleepUnit::kMinutes:
      scale = 60 * 1000;
      break;
    case SleepUnit::kHours:
      scale = 60 * 60 * 1000;
      break;
    case SleepUnit::kMilliseconds:
      break;
  }
  if (duration <= 0)
    return 0;
  // Compared before multiplying, so a huge duration cannot overflow.
  if (duration > platform::kMaxDelayMilliseconds / scale)
    return platform::kMaxDelayMilliseconds;
  // The check above compared with the quotient rounded down, so this product stays at or below the
  // longest delay.
  return duration * scale;
}

bool sleepPumping(int64_t duration, SleepUnit unit) {
  platform::delayProcessingEvents(sleepMilliseconds(duration, unit));
  return true;
}

}  // namespace vantor::services
