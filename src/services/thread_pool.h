// ThreadPool: short tasks run on a set of worker threads.
//
// A started pool keeps a minimum of core workers for as long as it runs, and
// a manager thread that adds extra workers, one at a time and up to the
// maximum, whenever more tasks are queued or running than there are workers.
// An extra worker leaves after an idle time-out. The pool can be paused and
// resumed, offers an auto-reset task-done event, counters for sizing it, and
// callbacks at thread start, thread exit, task dispatch, creation and close.
// A stopped pool can be started again.
//
// Every worker reserves the stack size in force when it starts (0: the system
// default), the manager a small one of 8192 bytes; see platform/thread_start.h
// for how each system rounds a reservation.
//
// Tasks are plain routines with two pointer-sized arguments. A task dropped by
// a close (modes 0 and 2) never runs; its drop routine, when given, is called
// instead so that its arguments are released. When postTask returns false the
// caller keeps its arguments.
//
// Thread-safety: every method may be called from any thread, also from tasks
// and callbacks, except that closing in mode 0 or 1 from one of the pool's
// own workers is refused (it would wait for itself). Getters return
// snapshots. Destroying the pool from a thread that is not one of its workers
// waits as closePool(0) does, and also for the threads of an earlier close
// that did not wait; from a worker it closes in mode 2 and the
// workers keep what they need until the last one has left. Callbacks and
// tasks must not let exceptions escape; any that do are swallowed.
#ifndef VANTOR_SERVICES_THREAD_POOL_H_
#define VANTOR_SERVICES_THREAD_POOL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/event_handle.h"
#include "services/thread_pool_queue.h"
#include "services/thread_pool_rules.h"

namespace vantor::services {

struct ThreadPoolState;

class ThreadPool {
 public:
  using ThreadCallback = void (*)(uintptr_t argument);
  // A non-zero result aborts the start.
  using CreatedCallback = int (*)(uintptr_t argument);
  // Runs every task in place of a direct call when set.
  using TaskDispatcher = void (*)(TaskRoutine routine, uintptr_t first, uintptr_t second);

  enum PoolState : int {
    kStopped = 0,
    kRunning = 1,
    kStarting = 2,
    kClosing = 3,
  };

  // closePool's modes by name; any other number is kDropQueuedAndWait.
  enum CloseMode : int {
    kDropQueuedAndWait = 0,  // queued tasks never run; returns once every worker has left
    kRunQueuedAndWait = 1,   // queued tasks run first, then as mode 0
    kDropQueued = 2,         // as mode 0 without waiting: the last worker finishes the close
    kRunQueued = 3,          // as mode 1 without waiting
  };

  // createPool's arguments by name, for callers that set only some of them:
  // createPool({.minThreads = 10, .maxThreads = 20}).
  struct PoolOptions {
    int minThreads = kDefaultMinThreads;
    int maxThreads = 0;
    int idleTimeoutMs = kDefaultIdleTimeoutMs;
    bool wantTaskDoneEvent = true;
    bool wantPauseEvent = true;
    size_t stackSize = 0;
    std::optional<bool> pumpMessages;
  };

  ThreadPool();
  ~ThreadPool();

  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Starts a stopped pool; returns true when it runs. A minimum below 1 is 1,
  // a maximum below the minimum is the minimum (both at most the thread
  // ceiling), an idle time-out below 100 ms is 100 ms, a non-zero stack size
  // is at least 8192 and rounded down to a multiple of 4096. `pumpMessages`
  // (default: whether this is a GUI thread) keeps window messages handled
  // while the start waits for each worker. Returns false and changes nothing
  // unless the pool is stopped; returns false with the pool stopped when no
  // worker starts or the created callback refuses.
  bool createPool(int minThreads = kDefaultMinThreads, int maxThreads = 0,
                  int idleTimeoutMs = kDefaultIdleTimeoutMs, bool wantTaskDoneEvent = true,
                  bool wantPauseEvent = true, size_t stackSize = 0,
                  std::optional<bool> pumpMessages = std::nullopt);
  bool createPool(const PoolOptions& options);

  // Stops a running pool. Mode 0 drops the queued tasks, 1 runs them first;
  // both wait until every worker's thread has ended and the closed callback
  // has run.
  // Modes 2 and 3 do the same without waiting (the last worker finishes the
  // close). Any other mode is 0. Returns true when the pool is stopped or
  // stopping by this call; false while it is starting or already closing, and
  // for mode 0 or 1 called from one of its own workers.
  bool closePool(int mode = kDropQueuedAndWait, std::optional<bool> pumpMessages = std::nullopt);

  // Pausing holds every worker after its next dequeue, and the manager after
  // its current pass, until the pool is resumed. False on a pool that is not
  // running or was started without the pause event.
  bool pausePool();
  bool resumePool();
  // Returns true when the pool is not paused, waiting up to `timeoutMs`.
  bool waitUntilResumed(uint32_t timeoutMs = platform::kInfiniteWait);

  // Queues `routine(first, second)`. Refused (false) on a pool that is not
  // running and for a routine that is null or the stop marker (-2).
  [[nodiscard]] bool postTask(TaskRoutine routine, uintptr_t first = 0, uintptr_t second = 0,
                              TaskDropRoutine drop = nullptr);

  // Waits up to `timeoutMs` for the task-done event, which every finished
  // task sets; with `pumpMessages` in steps of 20 ms that handle window
  // messages. Returns whether the event was signalled.
  bool waitTaskDone(uint32_t timeoutMs = platform::kInfiniteWait, bool pumpMessages = false);
  // Sets the task-done event by hand.
  bool signalTaskDone();

  PoolState getPoolState() const;
  int getLiveThreads() const;
  int getMaxThreads() const;
  int getBusyThreads() const;
  int getQueuedTasks() const;
  // Live minus busy workers.
  int getIdleThreads() const;
  // `count` := live - busy - queued, at least 0; returns whether it is positive.
  bool getFreeThreads(int& count) const;
  // `count` := maximum - busy - queued, at least 0; returns whether it is positive.
  bool getSpareCapacity(int& count) const;
  // True when nothing is queued and nothing runs.
  bool isPoolIdle() const;

  // Sets the maximum of a running pool: below the minimum it is the minimum;
  // above the thread ceiling it is the ceiling and the result is false, so a
  // caller can tell that the pool will not grow further. Wakes the manager
  // when more workers are wanted. False on a pool that is not running.
  bool setMaxThreads(int maxThreads);
  // Below 100 ms is 100 ms; extra workers use it from their next wait.
  bool setIdleTimeout(int idleTimeoutMs);
  // 0 stays 0, below 8192 is 8192, else rounded down to a multiple of 8192;
  // for workers started afterwards.
  bool setStackSize(size_t stackSize = 0);

  // Each given value is set, in any state; workers read them at each use.
  void setThreadCallbacks(std::optional<ThreadCallback> threadStart = std::nullopt,
                          std::optional<ThreadCallback> threadExit = std::nullopt,
                          std::optional<TaskDispatcher> dispatcher = std::nullopt,
                          std::optional<uintptr_t> threadStartArgument = std::nullopt,
                          std::optional<uintptr_t> threadExitArgument = std::nullopt);
  void setPoolCallbacks(std::optional<CreatedCallback> created = std::nullopt,
                        std::optional<ThreadCallback> closed = std::nullopt,
                        std::optional<uintptr_t> createdArgument = std::nullopt,
                        std::optional<uintptr_t> closedArgument = std::nullopt);

  // The most workers this pool ever has (default 256; below 1 is 1), in any
  // state; it bounds later starts and setMaxThreads calls.
  void setThreadCeiling(int threadCeiling);
  int getThreadCeiling() const;

 private:
  // Shared with the workers, which keep it until the last of them has left.
  std::shared_ptr<ThreadPoolState> state_;
};

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_THREAD_POOL_H_
