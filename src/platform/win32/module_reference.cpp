#include <windows.h>

#include <memory>
#include <new>

#include "platform/message_pump.h"
#include "platform/module_reference.h"

namespace vantor::platform {

struct ModuleThread::Native {
  HANDLE thread = nullptr;
  DWORD threadId = 0;
  ~Native() {
    if (thread != nullptr) {
      ::CloseHandle(thread);
    }
  }
};

namespace {

struct Start {
  ModuleThread::Routine routine;
  HMODULE module;
};

DWORD WINAPI runModuleRoutine(void* started) {
  std::unique_ptr<Start> start(static_cast<Start*>(started));
  const HMODULE module = start->module;
  try {
    start->routine();
  } catch (...) {
    // Nothing may cross the thread's boundary.
  }
  start.reset();
  // Drops the thread's reference and ends the thread inside the system, so no
  // code of this module runs after the module may be gone.
  ::FreeLibraryAndExitThread(module, 0);
}

}  // namespace

ModuleThread::~ModuleThread() = default;

bool ModuleThread::start(Routine routine) noexcept {
  if (native_ || routine == nullptr) {
    return false;
  }
  std::unique_ptr<Start> start(new (std::nothrow) Start{routine, nullptr});
  std::shared_ptr<Native> state;
  try {
    state = std::make_shared<Native>();
  } catch (...) {
    return false;
  }
  if (!start) {
    return false;
  }
  // Without GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT this adds a reference.
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&runModuleRoutine), &start->module)) {
    return false;
  }
  const HMODULE module = start->module;
  state->thread = ::CreateThread(nullptr, 0, runModuleRoutine, start.get(), 0, &state->threadId);
  if (state->thread == nullptr) {
    ::FreeLibrary(module);
    return false;
  }
  start.release();  // the thread deletes it
  native_ = std::move(state);
  return true;
}

bool ModuleThread::held() const noexcept {
  return native_ != nullptr;
}

bool ModuleThread::isCurrent() const noexcept {
  return native_ && native_->threadId == ::GetCurrentThreadId();
}

void ModuleThread::join(bool serviceMessages) noexcept {
  if (!native_ || isCurrent()) {
    return;
  }
  if (serviceMessages) {
    MSG quit;
    while (::MsgWaitForMultipleObjects(1, &native_->thread, FALSE, INFINITE, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1) {
      processEvents();
      // A quit request stays queued for the thread's own loop and would wake
      // every further wait at once.
      if (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
        break;
      }
    }
  }
  ::WaitForSingleObject(native_->thread, INFINITE);
  native_.reset();
}

bool ModuleThread::tryJoin() noexcept {
  if (native_ && ::WaitForSingleObject(native_->thread, 0) == WAIT_OBJECT_0) {
    native_.reset();
  }
  return !native_;
}

}  // namespace vantor::platform
