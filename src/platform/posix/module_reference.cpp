/*
 * Runs a plain routine on a pthread whose state is shared between the owning object and the thread
 * itself. A successful start fills native_, and it stays filled until join or tryJoin has reaped
 * the thread; until then another start is refused. Destroying the owner while it still holds the
 * thread detaches it, and the thread's own share keeps the state alive until the routine has
 * returned.
 */
#include "platform/module_reference.h"

#include <pthread.h>

#include <atomic>
#include <new>

namespace vantor::platform {

struct ModuleThread::Native {
  pthread_t thread{};
  Routine routine = nullptr;
  std::atomic<bool> ended{false};
};

namespace {

void* runModuleRoutine(void* started) {
  // The thread keeps its own share of the state, so the owner may let go first.
  auto* handed = static_cast<std::shared_ptr<ModuleThread::Native>*>(started);
  const std::shared_ptr<ModuleThread::Native> state = std::move(*handed);
  delete handed;
  try {
    state->routine();
  } catch (...) {
    // Nothing may cross the thread's boundary.
  }
  // Pairs with the acquire load in tryJoin, which calls pthread_join only once this is set and so
  // never waits for the routine.
  state->ended.store(true, std::memory_order_release);
  return nullptr;
}

}  // namespace

ModuleThread::~ModuleThread() {
  if (native_) {
    ::pthread_detach(native_->thread);
  }
}

bool ModuleThread::start(Routine routine) noexcept {
  if (native_ || routine == nullptr) {
    return false;
  }
  try {
    auto state = std::make_shared<Native>();
    state->routine = routine;
    auto* handed = new std::shared_ptr<Native>(state);
    if (::pthread_create(&state->thread, nullptr, runModuleRoutine, handed) != 0) {
      // No thread took over the handed share, so it is freed here.
      delete handed;
      return false;
    }
    native_ = std::move(state);
    return true;
  } catch (...) {
    return false;
  }
}

bool ModuleThread::held() const noexcept {
  return native_ != nullptr;
}

bool ModuleThread::isCurrent() const noexcept {
  return native_ && ::pthread_equal(native_->thread, ::pthread_self()) != 0;
}

void ModuleThread::join(bool /*serviceMessages: no window messages natively*/) noexcept {
  if (native_ && !isCurrent()) {
    ::pthread_join(native_->thread, nullptr);
    native_.reset();
  }
}

bool ModuleThread::tryJoin() noexcept {
  if (native_ && native_->ended.load(std::memory_order_acquire)) {
    ::pthread_join(native_->thread, nullptr);
    native_.reset();
  }
  return !native_;
}

}  // namespace vantor::platform
