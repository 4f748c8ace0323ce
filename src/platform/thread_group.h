// ThreadGroup: threads started for one owner and waited for together.
//
// A thread pool lets its workers end on their own (an idle time-out) yet must
// not report itself closed while any of them still runs: code of a module
// that is about to be unloaded, or of a process that is exiting, must not be
// running then. The group keeps every thread it started until it has been
// waited for; each start first lets go of the threads that have already
// ended, so the group holds little more than the threads still running.
//
// Thread-safety: every method may be called from any thread. joinAll called
// on one of the group's own threads waits for the others and lets go of that
// one. Destroying the group joins what it holds. Never throws.
#ifndef VANTOR_PLATFORM_THREAD_GROUP_H_
#define VANTOR_PLATFORM_THREAD_GROUP_H_

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/thread_start.h"

namespace vantor::platform {

class ThreadGroup {
 public:
  ThreadGroup() = default;
  ~ThreadGroup() { joinAll(); }

  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // Starts `routine` as StartedThread::start does and keeps the thread.
  // False, with nothing started, also when there is no room to keep it.
  template <typename Routine>
  bool start(size_t stackReservation, Routine&& routine) noexcept {
    std::lock_guard lock(mutex_);
    if (!makeRoom()) {
      return false;
    }
    StartedThread thread;
    if (!thread.start(stackReservation, std::forward<Routine>(routine))) {
      return false;
    }
    threads_.push_back(std::move(thread));  // within the room made
    return true;
  }

  // Waits until every thread held now has ended.
  void joinAll() noexcept;

  // How many threads are held (running, or ended and not yet let go).
  size_t heldCount() const noexcept;

 private:
  // Lets go of the ended threads and makes room for one more; false when
  // there is no memory for it. Called with the mutex held.
  bool makeRoom() noexcept;

  mutable std::mutex mutex_;
  std::vector<StartedThread> threads_;
};

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_THREAD_GROUP_H_
