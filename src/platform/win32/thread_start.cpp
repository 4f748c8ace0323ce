/*
 * Runs a std::function on a new thread from _beginthreadex, then waits for, polls or lets go of
 * that thread through its handle. The routine travels as a heap object: startFunction owns it
 * until the thread exists, and runHandedRoutine frees it afterwards. Each handle may be closed
 * only once, by joinNative, detachNative or a tryJoinNative that returns true.
 */
#include "platform/thread_start.h"

#include <process.h>
#include <windows.h>

#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace vantor::platform {
namespace {

using Routine = std::function<void()>;

unsigned __stdcall runHandedRoutine(void* routine) {
  const std::unique_ptr<Routine> owned(static_cast<Routine*>(routine));
  try {
    (*owned)();
  } catch (...) {
    // Nothing may cross the thread's boundary.
  }
  return 0;
}

HANDLE toHandle(uintptr_t native) {
  return reinterpret_cast<HANDLE>(native);
}

}  // namespace

bool StartedThread::startFunction(size_t stackReservation, std::function<void()> routine) noexcept {
  // The size is passed on as unsigned, so a larger one is refused rather than cut short.
  if (held_ || !routine || stackReservation > std::numeric_limits<unsigned>::max()) {
    return false;
  }
  std::unique_ptr<Routine> handed(new (std::nothrow) Routine(std::move(routine)));
  if (!handed) {
    return false;
  }
  // Without the flag a size would only be the stack's first commitment.
  const unsigned flags = stackReservation != 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0;
  const uintptr_t thread = ::_beginthreadex(nullptr, static_cast<unsigned>(stackReservation),
                                            runHandedRoutine, handed.get(), flags, nullptr);
  if (thread == 0) {
    return false;
  }
  handed.release();  // the thread deletes it
  native_ = thread;
  held_ = true;
  return true;
}

void StartedThread::joinNative(uintptr_t native) noexcept {
  const HANDLE thread = toHandle(native);
  // A thread waiting for itself would never wake, so there only the handle is closed.
  if (::GetThreadId(thread) != ::GetCurrentThreadId()) {
    ::WaitForSingleObject(thread, INFINITE);
  }
  ::CloseHandle(thread);
}

bool StartedThread::tryJoinNative(uintptr_t native) noexcept {
  const HANDLE thread = toHandle(native);
  if (::WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) {
    return false;
  }
  ::CloseHandle(thread);
  return true;
}

void StartedThread::detachNative(uintptr_t native) noexcept {
  ::CloseHandle(toHandle(native));
}

}  // namespace vantor::platform
