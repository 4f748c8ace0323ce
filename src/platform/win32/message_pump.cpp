// A waitable timer waited on with MsgWaitForMultipleObjects: every message that
// arrives before the timer fires is dispatched, then the wait goes on.
#include "platform/message_pump.h"

#include <windows.h>

#include <algorithm>

namespace vantor::platform {
namespace {

class TimerHandle {
 public:
  TimerHandle() : handle_(CreateWaitableTimerW(nullptr, FALSE, nullptr)) {}
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  ~TimerHandle() {
    if (handle_ != nullptr)
      CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Keyboard, mouse, posted, timer, paint, sent and hot-key messages.
constexpr DWORD kWakeMask =
    QS_KEY | QS_MOUSE | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE | QS_HOTKEY;

}  // namespace

void processEvents() noexcept {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void delayProcessingEvents(int64_t milliseconds) noexcept {
  const int64_t clamped = std::clamp<int64_t>(milliseconds, 0, kMaxDelayMilliseconds);
  TimerHandle timer;
  LARGE_INTEGER due;
  due.QuadPart = -10000 * clamped;  // relative, in 100-nanosecond units
  if (timer.get() == nullptr || !SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) {
    Sleep(static_cast<DWORD>(std::min<int64_t>(clamped, INFINITE - 1)));
    return;
  }
  HANDLE handle = timer.get();
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, kWakeMask);
    if (woken != WAIT_OBJECT_0 + 1)
      return;  // the timer fired, or the wait failed
    processEvents();
  }
}

}  // namespace vantor::platform
