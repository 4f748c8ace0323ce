/*
 * Passes ownership of a system thread between objects and releases it through the backend's native
 * calls; `held_` and `native_` change together, so a handle is let go at most once.
 */
#include "platform/thread_start.h"

#include <utility>

namespace vantor::platform {

StartedThread::StartedThread(StartedThread&& other) noexcept
    : native_(std::exchange(other.native_, 0)), held_(std::exchange(other.held_, false)) {}

StartedThread& StartedThread::operator=(StartedThread&& other) noexcept {
  if (this != &other) {
    join();
    native_ = std::exchange(other.native_, 0);
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

StartedThread::~StartedThread() {
  join();
}

void StartedThread::join() noexcept {
  // Clearing the flag first makes a later join, detach or destructor on this object do nothing.
  if (std::exchange(held_, false)) {
    joinNative(std::exchange(native_, 0));
  }
}

bool StartedThread::tryJoin() noexcept {
  if (held_ && tryJoinNative(native_)) {
    held_ = false;
    native_ = 0;
  }
  return !held_;
}

void StartedThread::detach() noexcept {
  if (std::exchange(held_, false)) {
    detachNative(std::exchange(native_, 0));
  }
}

}  // namespace vantor::platform
