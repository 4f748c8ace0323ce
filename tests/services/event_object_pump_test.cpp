// The Windows backend's message-servicing wait: window messages of the
// waiting thread are handled while it waits. Windows build only.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "services/event_object.h"

namespace vantor::platform {
namespace {

constexpr UINT kProbeMessage = WM_APP + 7;

bool messageWaiting() {
  MSG message;
  return PeekMessageW(&message, nullptr, kProbeMessage, kProbeMessage, PM_NOREMOVE) != FALSE;
}

TEST(EventHandleWin32, ServicingWaitHandlesMessagesUntilTimeOut) {
  services::EventObject event;
  ASSERT_TRUE(event.createEvent());
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), kProbeMessage, 0, 0));
  ASSERT_TRUE(messageWaiting());
  EXPECT_EQ(waitEventHandle(event.eventHandle(), 50, false), WaitResult::kTimedOut);
  EXPECT_TRUE(messageWaiting());  // a plain wait leaves messages alone
  EXPECT_EQ(waitEventHandle(event.eventHandle(), 50, true), WaitResult::kTimedOut);
  EXPECT_FALSE(messageWaiting());
}

TEST(EventHandleWin32, ServicingWaitEndsWhenEventIsSet) {
  services::EventObject event;
  ASSERT_TRUE(event.createEvent());
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  const DWORD waiter = GetCurrentThreadId();
  std::thread setter([&] {
    PostThreadMessageW(waiter, kProbeMessage, 0, 0);
    event.setEvent();
  });
  EXPECT_EQ(waitEventHandle(event.eventHandle(), kInfiniteWait, true), WaitResult::kSignalled);
  setter.join();
}

}  // namespace
}  // namespace vantor::platform

#endif  // _WIN32
