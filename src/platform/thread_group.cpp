#include "platform/thread_group.h"

namespace vantor::platform {

bool ThreadGroup::makeRoom() noexcept {
  std::erase_if(threads_, [](StartedThread& thread) { return thread.tryJoin(); });
  try {
    threads_.reserve(threads_.size() + 1);
  } catch (...) {
    return false;
  }
  return true;
}

void ThreadGroup::joinAll() noexcept {
  std::vector<StartedThread> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(threads_);
  }
  // Joined outside the lock: an ending thread may still start another.
  for (StartedThread& thread : taken) {
    thread.join();
  }
}

size_t ThreadGroup::heldCount() const noexcept {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

}  // namespace vantor::platform
