// Kernel-style event objects behind a pointer-sized handle.
//
// An event is either auto-reset (a successful wait takes the signal, releasing
// one waiter) or manual-reset (it stays signalled until reset). Named events are
// shared: creating a name that exists opens the existing event. In the Windows
// build a handle is a real event handle, so that message-servicing waits work
// on it; the POSIX build keeps its own objects, shared within the process.
//
// Thread-safe: every call may come from any thread. Closing a handle while
// another thread still waits on it is the caller's race, as with Windows
// handles; it never frees memory that a waiter still uses. Never throws.
#ifndef VANTOR_PLATFORM_EVENT_HANDLE_H_
#define VANTOR_PLATFORM_EVENT_HANDLE_H_

#include <cstdint>
#include <string>

namespace vantor::platform {

// A held event; 0 means none.
using EventHandle = uintptr_t;

// A time-out that never ends (also the 32-bit value -1).
inline constexpr uint32_t kInfiniteWait = 0xFFFFFFFFu;

// Full access to an event, the default of openEventHandle.
inline constexpr uint32_t kEventAllAccess = 0x1F0003u;

enum class WaitResult {
  kSignalled,
  kTimedOut,
  kFailed,
};

// Creates an event, or opens the existing one of the same non-empty GBK name.
// `securityAttributes` is passed on where the platform has them. Returns 0 on
// failure.
EventHandle createEventHandle(bool manualReset, bool initiallySignalled, const std::string& name,
                              const void* securityAttributes) noexcept;

// Opens the existing event of that GBK name; 0 when there is none.
EventHandle openEventHandle(const std::string& name, bool inheritHandle, uint32_t access) noexcept;

// Each returns false for the handle 0 or when the platform call fails.
bool closeEventHandle(EventHandle event) noexcept;
bool setEventHandle(EventHandle event) noexcept;
bool resetEventHandle(EventHandle event) noexcept;
// Releases the threads waiting now (one for an auto-reset event) and leaves
// the event not signalled.
bool pulseEventHandle(EventHandle event) noexcept;

// Waits up to `timeoutMs` (kInfiniteWait: no limit) for the event. With
// `serviceMessages` the calling thread keeps handling its window messages
// while it waits (Windows build; there are no window messages on POSIX).
WaitResult waitEventHandle(EventHandle event, uint32_t timeoutMs,
                           bool serviceMessages = false) noexcept;

// Whether the calling thread owns a message queue of windows (always false on
// POSIX).
bool isGuiThread() noexcept;

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_EVENT_HANDLE_H_
