/*
 * Wraps Win32 events as integer handles in which 0 means none, and reports failure as 0, false or
 * kFailed, not by exception. A wait either blocks outright or takes turns between waiting and
 * dispatching the thread's window messages, so that its windows keep responding. Handles from
 * createEventHandle and openEventHandle are the caller's to close.
 */
#include "platform/event_handle.h"

#include <windows.h>

#include <string>

#include "platform/codec.h"

namespace vantor::platform {
namespace {

HANDLE handleOf(EventHandle event) {
  return reinterpret_cast<HANDLE>(event);
}

// Event names are GBK; the wide calls keep them whatever the ANSI code page.
std::u16string wideName(const std::string& name) {
  return codePageToUtf16(name);
}

const wchar_t* wideText(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Handles the calling thread's pending window messages once; false when it
// met a quit, which it leaves queued.
bool processPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // PM_REMOVE has already taken the quit off the queue; unless it is posted again with its
      // exit code, the thread's own loop would never end.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

WaitResult fromWaitCode(DWORD code) {
  if (code == WAIT_OBJECT_0) {
    return WaitResult::kSignalled;
  }
  return code == WAIT_TIMEOUT ? WaitResult::kTimedOut : WaitResult::kFailed;
}

WaitResult waitServicingMessages(HANDLE event, uint32_t timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    DWORD remaining = timeoutMs;
    if (timeoutMs != kInfiniteWait) {
      // The rest is worked out from the start in each round, so messages do not prolong the wait:
      // with a limit of 500 ms, 120 ms gone leaves 380. Past the limit it is 0, where the
      // subtraction would wrap.
      const ULONGLONG elapsed = GetTickCount64() - start;
      remaining = elapsed >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - elapsed);
    }
    // MWMO_INPUTAVAILABLE: messages already in the queue end the wait too, not
    // only those that arrive after it began.
    const DWORD code =
        MsgWaitForMultipleObjectsEx(1, &event, remaining, QS_ALLEVENTS, MWMO_INPUTAVAILABLE);
    // With one handle, WAIT_OBJECT_0 + 1 reports messages; every other code is final.
    if (code != WAIT_OBJECT_0 + 1) {
      return fromWaitCode(code);
    }
    if (!processPendingMessages()) {
      // A quit stays queued for the thread's own loop; servicing would spin on it.
      return fromWaitCode(WaitForSingleObject(event, remaining));
    }
    // Time is up, but messages ended the wait. One last poll still catches an event set during
    // dispatch, and a steady flow of messages cannot keep the loop going.
    if (remaining == 0) {
      return fromWaitCode(WaitForSingleObject(event, 0));
    }
  }
}

}  // namespace

EventHandle createEventHandle(bool manualReset, bool initiallySignalled, const std::string& name,
                              const void* securityAttributes) noexcept {
  // Converting the name can throw, for example when memory runs out, which would end the process
  // in a noexcept function.
  try {
    const std::u16string wide = wideName(name);
    // If an event of this name exists, Windows opens it and ignores both the reset mode and the
    // initial state. An empty name makes an unnamed event.
    HANDLE event =
        CreateEventW(static_cast<SECURITY_ATTRIBUTES*>(const_cast<void*>(securityAttributes)),
                     manualReset ? TRUE : FALSE, initiallySignalled ? TRUE : FALSE,
                     name.empty() ? nullptr : wideText(wide));
    return reinterpret_cast<EventHandle>(event);
  } catch (...) {
    return 0;
  }
}

EventHandle openEventHandle(const std::string& name, bool inheritHandle, uint32_t access) noexcept {
  try {
    const std::u16string wide = wideName(name);
    return reinterpret_cast<EventHandle>(
        OpenEventW(access, inheritHandle ? TRUE : FALSE, wideText(wide)));
  } catch (...) {
    return 0;
  }
}

bool closeEventHandle(EventHandle event) noexcept {
  return event != 0 && CloseHandle(handleOf(event)) != FALSE;
}

bool setEventHandle(EventHandle event) noexcept {
  return event != 0 && SetEvent(handleOf(event)) != FALSE;
}

bool resetEventHandle(EventHandle event) noexcept {
  return event != 0 && ResetEvent(handleOf(event)) != FALSE;
}

bool pulseEventHandle(EventHandle event) noexcept {
  // Releases only threads waiting at this moment, then leaves the event unsignalled.
  return event != 0 && PulseEvent(handleOf(event)) != FALSE;
}

WaitResult waitEventHandle(EventHandle event, uint32_t timeoutMs, bool serviceMessages) noexcept {
  if (event == 0) {
    return WaitResult::kFailed;
  }
  if (serviceMessages) {
    return waitServicingMessages(handleOf(event), timeoutMs);
  }
  return fromWaitCode(WaitForSingleObject(handleOf(event), timeoutMs));
}

bool isGuiThread() noexcept {
  // FALSE only asks; TRUE would turn the thread into a GUI thread.
  return IsGUIThread(FALSE) != FALSE;
}

}  // namespace vantor::platform
