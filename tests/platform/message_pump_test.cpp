/*
 * Checks that waiting on a thread keeps its event queue served: a delay lasts about as long as
 * asked, treats negative times as no wait, and on Windows dispatches messages meanwhile. A quit
 * request met on the way must still be in the queue afterwards.
 */
#include "platform/message_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vantor::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(MessagePumpTest, DelayWaitsAndClamps) {
  auto start = steady_clock::now();
  delayProcessingEvents(20);
  EXPECT_GE(steady_clock::now() - start, milliseconds(15));
  start = steady_clock::now();
  delayProcessingEvents(-1000);
  delayProcessingEvents(INT64_MIN);
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(5));
  processEvents();  // nothing pending: returns at once
}

#ifdef _WIN32
// A timer callback gets no user pointer, so the count is a global that the test resets.
int timerCalls = 0;
void CALLBACK countTimer(HWND, UINT, UINT_PTR, DWORD) {
  ++timerCalls;
}

TEST(MessagePumpWin32Test, DelayDispatchesTheThreadsMessages) {
  timerCalls = 0;
  // Without a window the callback runs only when this thread dispatches the timer's message, so a
  // count shows that the delay pumped.
  const UINT_PTR timer = SetTimer(nullptr, 0, 5, countTimer);
  ASSERT_NE(timer, 0u);
  delayProcessingEvents(200);
  KillTimer(nullptr, timer);
  EXPECT_GE(timerCalls, 1);
}

TEST(MessagePumpWin32Test, ProcessEventsKeepsAQuitRequest) {
  PostQuitMessage(3);
  processEvents();
  MSG message;
  // PM_REMOVE also takes the quit request away, so it does not reach later tests.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
}

TEST(MessagePumpWin32Test, DelayHoldsAQuitRequestUntilItEnds) {
  PostQuitMessage(5);
  const auto start = steady_clock::now();
  delayProcessingEvents(30);
  EXPECT_GE(steady_clock::now() - start, milliseconds(25));
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 5u);
}
#endif

}  // namespace
}  // namespace vantor::platform
