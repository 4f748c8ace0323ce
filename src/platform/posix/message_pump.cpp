// Natively no thread has window messages: the delay is a plain sleep.
#include "platform/message_pump.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vantor::platform {

void processEvents() noexcept {}

void delayProcessingEvents(int64_t milliseconds) noexcept {
  const int64_t clamped = std::clamp<int64_t>(milliseconds, 0, kMaxDelayMilliseconds);
  std::this_thread::sleep_for(std::chrono::milliseconds(clamped));
}

}  // namespace vantor::platform
