// Pausing while the calling thread's window messages are serviced.
//
// In the Windows build a thread that owns windows (a settings window, a host's
// thread) must keep handling its messages while it waits, or its windows
// freeze; these calls dispatch the thread's pending messages. Natively there
// are no window messages: processEvents does nothing and the delay is a plain
// sleep.
//
// Thread-safe: each call services only the calling thread's own messages.
#ifndef VANTOR_PLATFORM_MESSAGE_PUMP_H_
#define VANTOR_PLATFORM_MESSAGE_PUMP_H_

#include <cstdint>

namespace vantor::platform {

// The longest delay: a Windows waitable timer counts in 100-nanosecond units
// in a signed 64-bit value (about 29,000 years).
inline constexpr int64_t kMaxDelayMilliseconds = INT64_MAX / 10000;

// Handles the calling thread's pending window messages once. A quit request
// found among them is posted again, so the thread's own message loop still ends.
void processEvents() noexcept;

// Waits `milliseconds` (clamped to 0..kMaxDelayMilliseconds) while servicing
// the calling thread's window messages as they arrive.
void delayProcessingEvents(int64_t milliseconds) noexcept;

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_MESSAGE_PUMP_H_
