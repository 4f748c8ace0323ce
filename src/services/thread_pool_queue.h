// The thread pool's task queue: posted tasks and stop entries, first in first
// out, taken by exactly one worker each.
//
// Thread-safe: any number of threads post and take at once. A queue is open
// between open() and close(); posting to a closed queue fails. One taker at a
// time looks for entries a few microseconds before it sleeps; a post wakes a
// sleeping taker only when nobody is looking, and a taker that leaves entries
// behind wakes the next, so a stream of posts costs one short lock each.
#ifndef VANTOR_SERVICES_THREAD_POOL_QUEUE_H_
#define VANTOR_SERVICES_THREAD_POOL_QUEUE_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace vantor::services {

// A task routine: called with the task's two arguments.
using TaskRoutine = void (*)(uintptr_t first, uintptr_t second);
// Releases the arguments of a task that a close dropped without running it.
using TaskDropRoutine = void (*)(uintptr_t first, uintptr_t second);

// One entry of the queue. An entry without a routine is a stop entry: the
// worker that takes it leaves.
struct PoolTask {
  TaskRoutine routine = nullptr;
  uintptr_t first = 0;
  uintptr_t second = 0;
  TaskDropRoutine drop = nullptr;

  bool isStop() const { return routine == nullptr; }
  // Runs the drop routine, if any; the task will never run.
  void dropUnrun() const;
};

class TaskQueue {
 public:
  enum class TakeResult { kTaken, kTimedOut, kClosed };

  TaskQueue() = default;
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // Opens the queue for posts.
  void open();

  // Appends an entry; false when the queue is closed or memory ran out.
  bool post(const PoolTask& task);

  // Appends `count` stop entries; false when the queue is closed.
  bool postStops(int count);

  // Takes the oldest entry, waiting up to `timeoutMs` (UINT32_MAX: no limit).
  TakeResult take(PoolTask& task, uint32_t timeoutMs);

  // Closes the queue and returns the entries no worker took.
  std::deque<PoolTask> close();

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<PoolTask> entries_;
  // The number of entries, for looking without the lock.
  std::atomic<size_t> length_{0};
  int waitingTakers_ = 0;
  // Workers looking for an entry without the lock before they sleep.
  std::atomic<int> spinningTakers_{0};
  bool open_ = false;
};

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_THREAD_POOL_QUEUE_H_
