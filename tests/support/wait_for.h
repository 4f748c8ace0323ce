// A bounded wait for tests: polls a condition until it holds or a time limit
// passes, so that a regression fails the test in seconds with a message
// instead of hanging it until the test runner's time-out.
//
//   ASSERT_TRUE(waitFor([&] { return board.started == 1; })) << "the task never started";
//
// Thread-safe: each call polls on the calling thread only; the condition must
// be safe to call from it while other threads change what it reads.
#ifndef VANTOR_TESTS_SUPPORT_WAIT_FOR_H_
#define VANTOR_TESTS_SUPPORT_WAIT_FOR_H_

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace vantor::testing {

// Long enough for a loaded machine under ThreadSanitizer or Wine, short
// against the test runner's time-out.
inline constexpr std::chrono::milliseconds kWaitForTimeout{10000};

// Calls `condition` until it returns true, at first back to back, then about
// every millisecond. Returns success at the first true, or a failure that
// says how long it waited once `timeout` has passed with no true.
::testing::AssertionResult waitFor(const std::function<bool()>& condition,
                                   std::chrono::milliseconds timeout = kWaitForTimeout);

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_WAIT_FOR_H_
