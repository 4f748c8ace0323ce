#include "support/wait_for.h"

#include <thread>

namespace vantor::testing {

::testing::AssertionResult waitFor(const std::function<bool()>& condition,
                                   std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  // Yielding suits the short waits most tests make; past this, sleeping
  // leaves the processor to the threads being waited for.
  constexpr auto kSpinFor = std::chrono::milliseconds(20);
  const auto start = Clock::now();
  for (;;) {
    if (condition()) {
      return ::testing::AssertionSuccess();
    }
    const auto waited = Clock::now() - start;
    if (waited >= timeout) {
      return ::testing::AssertionFailure()
             << "the condition did not hold within " << timeout.count() << " ms";
    }
    if (waited < kSpinFor) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

}  // namespace vantor::testing
