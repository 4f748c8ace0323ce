#include "services/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/thread_group.h"
#include "platform/thread_start.h"
#include "services/event_object.h"

namespace vantor::services {
namespace {

using platform::EventHandle;
using platform::kInfiniteWait;
using platform::WaitResult;

// The pool whose worker the calling thread is, if any.
thread_local const void* currentWorkerPool = nullptr;

// Core workers start this many failures in a row before the start gives up on
// more of them; the manager lowers the maximum after as many.
constexpr int kThreadStartFailureLimit = 5;

// The manager only waits and starts workers; a small stack keeps its share of
// the host's address space small.
constexpr size_t kManagerStackReservation = 8192;

// Internal state word beside the public ones: closing in a mode that drops
// the queued tasks. Workers stop running tasks the moment a close has taken
// the pool, and it reads as closing from outside.
constexpr int kClosingDropping = ThreadPool::kClosing + 1;

bool dropsQueuedTasks(int mode) {
  return mode == ThreadPool::kDropQueuedAndWait || mode == ThreadPool::kDropQueued;
}

bool waitsForWorkers(int mode) {
  return mode == ThreadPool::kDropQueuedAndWait || mode == ThreadPool::kRunQueuedAndWait;
}

// Routine -2 is the pool's stop packet by contract: callers know it as the
// value that ends a worker, and no code lives at that address. The queue
// marks its own stops otherwise, so such a task is refused, never called.
bool isStopMarker(TaskRoutine routine) {
  return reinterpret_cast<uintptr_t>(routine) == static_cast<uintptr_t>(-2);
}

template <typename Value>
void storeIfGiven(std::atomic<Value>& field, const std::optional<Value>& value) {
  if (value) {
    field.store(*value);
  }
}

void closeTakenHandle(std::atomic<EventHandle>& field) {
  platform::closeEventHandle(field.exchange(0));
}

}  // namespace

struct ThreadPoolState : std::enable_shared_from_this<ThreadPoolState> {
  using ThreadCallback = ThreadPool::ThreadCallback;
  using CreatedCallback = ThreadPool::CreatedCallback;
  using TaskDispatcher = ThreadPool::TaskDispatcher;

  std::atomic<int> poolState{ThreadPool::kStopped};
  TaskQueue queue;

  std::atomic<int> runFlag{0};
  std::atomic<int> liveThreads{0};
  std::atomic<int> busyThreads{0};
  std::atomic<int> queuedTasks{0};
  std::atomic<int> minThreads{0};
  std::atomic<int> maxThreads{0};
  std::atomic<int> idleTimeoutMs{kDefaultIdleTimeoutMs};
  std::atomic<size_t> stackSize{0};
  std::atomic<int> threadCeiling{kDefaultThreadCeiling};

  std::atomic<EventHandle> taskDoneEvent{0};
  std::atomic<EventHandle> pauseEvent{0};
  std::atomic<EventHandle> threadStartedEvent{0};
  std::atomic<EventHandle> managerWakeEvent{0};
  // Mirrors the pause event, so that a running pool does not wait on it per task.
  std::atomic<bool> paused{false};

  // Started by createPool, joined by the close; both are serialised by poolState.
  platform::StartedThread manager;
  // A waiting close returns only once every worker's thread has ended.
  platform::ThreadGroup workers;

  std::atomic<ThreadCallback> threadStartCallback{nullptr};
  std::atomic<uintptr_t> threadStartArgument{0};
  std::atomic<ThreadCallback> threadExitCallback{nullptr};
  std::atomic<uintptr_t> threadExitArgument{0};
  std::atomic<TaskDispatcher> taskDispatcher{nullptr};
  std::atomic<CreatedCallback> createdCallback{nullptr};
  std::atomic<uintptr_t> createdCallbackArgument{0};
  std::atomic<ThreadCallback> closedCallback{nullptr};
  std::atomic<uintptr_t> closedCallbackArgument{0};

  // Lets the destructor wait for a close that another thread drives.
  std::mutex stateMutex;
  std::condition_variable stateChanged;

  void setState(int state) {
    poolState.exchange(state);
    announceStateChange();
  }

  // Returns the state before; it became `to` when that was `from`.
  int exchangeState(int from, int to) {
    int seen = from;
    if (poolState.compare_exchange_strong(seen, to)) {
      announceStateChange();
    }
    return seen;
  }

  void announceStateChange() {
    { std::lock_guard lock(stateMutex); }
    stateChanged.notify_all();
  }

  bool growthTest() const {
    return growthWanted(liveThreads.load(), maxThreads.load(), busyThreads.load(),
                        queuedTasks.load());
  }

  void holdWhilePaused() const {
    const EventHandle pause = pauseEvent.load();
    if (pause != 0 && paused.load(std::memory_order_acquire)) {
      platform::waitEventHandle(pause, kInfiniteWait);
    }
  }

  static void callBack(const std::atomic<ThreadCallback>& callback,
                       const std::atomic<uintptr_t>& argument) {
    if (ThreadCallback routine = callback.load()) {
      try {
        routine(argument.load());
      } catch (...) {
        // Nothing may cross the thread's boundary.
      }
    }
  }

  void runTask(const PoolTask& task) const {
    try {
      if (TaskDispatcher dispatcher = taskDispatcher.load()) {
        dispatcher(task.routine, task.first, task.second);
      } else {
        task.routine(task.first, task.second);
      }
    } catch (...) {
      // A failing task must not take its worker down with it.
    }
  }
};

namespace {

using State = ThreadPoolState;

void workerThread(const std::shared_ptr<State>& pool, bool extra);

// Workers take the stack size set when they start.
bool startWorker(const std::shared_ptr<State>& pool, bool extra) {
  return pool->workers.start(pool->stackSize.load(), [pool, extra] { workerThread(pool, extra); });
}

// The last worker out closes the queue, drops what is left in it and closes
// the events no waiting close needs; without such a close it ends the pool.
void finishAsLastWorker(State& pool) {
  for (const PoolTask& task : pool.queue.close()) {
    task.dropUnrun();
  }
  pool.runFlag.store(0);
  pool.liveThreads.store(0);
  pool.busyThreads.store(0);
  pool.queuedTasks.store(0);
  closeTakenHandle(pool.taskDoneEvent);
  closeTakenHandle(pool.pauseEvent);
  closeTakenHandle(pool.managerWakeEvent);
  if (EventHandle started = pool.threadStartedEvent.load()) {
    platform::setEventHandle(started);
    return;
  }
  State::callBack(pool.closedCallback, pool.closedCallbackArgument);
  pool.setState(ThreadPool::kStopped);
}

void workerThread(const std::shared_ptr<State>& poolRef, bool extra) {
  State& pool = *poolRef;
  currentWorkerPool = &pool;
  pool.liveThreads.fetch_add(1);
  platform::setEventHandle(pool.threadStartedEvent.load());
  State::callBack(pool.threadStartCallback, pool.threadStartArgument);

  for (;;) {
    PoolTask task;
    const uint32_t wait = extra ? static_cast<uint32_t>(pool.idleTimeoutMs.load()) : kInfiniteWait;
    const TaskQueue::TakeResult taken = pool.queue.take(task, wait);
    pool.holdWhilePaused();
    if (taken != TaskQueue::TakeResult::kTaken) {
      break;
    }
    if (pool.runFlag.load() != 1) {
      task.dropUnrun();
      break;
    }
    if (task.isStop()) {
      break;
    }
    if (pool.poolState.load() == kClosingDropping) {
      // The close has not told the workers to leave yet; it will.
      task.dropUnrun();
      continue;
    }
    pool.busyThreads.fetch_add(1);
    pool.queuedTasks.fetch_sub(1);
    pool.runTask(task);
    const int otherBusy = pool.busyThreads.fetch_sub(1) - 1;
    platform::setEventHandle(pool.taskDoneEvent.load());
    // Only after the maximum was lowered can the pool be this busy.
    if (extra && otherBusy >= pool.maxThreads.load()) {
      break;
    }
  }

  State::callBack(pool.threadExitCallback, pool.threadExitArgument);
  if (pool.liveThreads.fetch_sub(1) - 1 <= 0) {
    finishAsLastWorker(pool);
  }
  currentWorkerPool = nullptr;
}

void managerThread(State* poolPointer) {
  State& pool = *poolPointer;
  platform::waitEventHandle(pool.managerWakeEvent.load(), kInfiniteWait);
  int failures = 0;
  while (pool.poolState.load() == ThreadPool::kRunning) {
    if (pool.growthTest()) {
      // Shared ownership is taken per worker; the manager itself is always
      // joined before the pool's state can go.
      if (startWorker(pool.shared_from_this(), true)) {
        failures = 0;
        platform::waitEventHandle(pool.threadStartedEvent.load(), kInfiniteWait);
      } else if (++failures >= kThreadStartFailureLimit) {
        pool.maxThreads.store(pool.liveThreads.load());
        failures = 0;
      }
    } else {
      platform::waitEventHandle(pool.managerWakeEvent.load(), kInfiniteWait);
    }
    pool.holdWhilePaused();
  }
}

// Waits for the started event, the signal of a new worker or of the last one out.
WaitResult waitForStartedEvent(const State& pool, bool pump) {
  return platform::waitEventHandle(pool.threadStartedEvent.load(), kInfiniteWait, pump);
}

// The close once the state is kClosing.
bool runClose(State& pool, int mode, bool pump) {
  platform::setEventHandle(pool.managerWakeEvent.load());
  if (EventHandle pause = pool.pauseEvent.load()) {
    pool.paused.store(false, std::memory_order_release);
    platform::setEventHandle(pause);
  }
  pool.manager.join();
  const bool waits = waitsForWorkers(mode);
  if (waits) {
    platform::waitEventHandle(pool.threadStartedEvent.load(), 0);
  } else {
    closeTakenHandle(pool.threadStartedEvent);
  }
  platform::setEventHandle(pool.taskDoneEvent.load());
  if (dropsQueuedTasks(mode)) {
    pool.runFlag.store(0);
  }
  pool.queue.postStops(pool.liveThreads.load());
  if (!waits) {
    return true;
  }
  if (waitForStartedEvent(pool, pump) == WaitResult::kSignalled) {
    closeTakenHandle(pool.threadStartedEvent);
    // Every worker has left its loop; what is left of each is its return.
    pool.workers.joinAll();
  }
  State::callBack(pool.closedCallback, pool.closedCallbackArgument);
  pool.setState(ThreadPool::kStopped);
  return true;
}

}  // namespace

ThreadPool::ThreadPool() : state_(std::make_shared<ThreadPoolState>()) {}

ThreadPool::~ThreadPool() {
  State& pool = *state_;
  if (currentWorkerPool == &pool) {
    // The workers hold the state; the last of them finishes the close.
    closePool(kDropQueued);
    return;
  }
  // A start or a draining close driven by another thread is waited out.
  while (!closePool(kDropQueuedAndWait)) {
    std::unique_lock lock(pool.stateMutex);
    const int seen = pool.poolState.load();
    if (seen == kRunning || seen == kStopped) {
      continue;
    }
    pool.stateChanged.wait(lock, [&] { return pool.poolState.load() != seen; });
  }
  // The workers of a close that did not wait may still be returning.
  pool.workers.joinAll();
}

bool ThreadPool::createPool(int minThreads, int maxThreads, int idleTimeoutMs,
                            bool wantTaskDoneEvent, bool wantPauseEvent, size_t stackSize,
                            std::optional<bool> pumpMessages) {
  State& pool = *state_;
  if (pool.exchangeState(kStopped, kStarting) != kStopped) {
    return false;
  }
  const bool pump = pumpMessages.value_or(platform::isGuiThread());
  const PoolLimits limits =
      settlePoolLimits(minThreads, maxThreads, idleTimeoutMs, stackSize, pool.threadCeiling.load());
  pool.minThreads.store(limits.minThreads);
  pool.maxThreads.store(limits.maxThreads);
  pool.idleTimeoutMs.store(limits.idleTimeoutMs);
  pool.stackSize.store(limits.stackSize);

  // Until the start has succeeded these own the events, so any failure
  // closes what was made.
  EventObject taskDone, pause, started, wake;
  if ((wantTaskDoneEvent && !taskDone.createEvent(false, false)) ||
      (wantPauseEvent && !pause.createEvent(true, true)) || !started.createEvent(false, false) ||
      !wake.createEvent(false, false)) {
    pool.setState(kStopped);
    return false;
  }
  pool.queue.open();
  pool.threadStartedEvent.store(started.eventHandle());
  pool.managerWakeEvent.store(wake.eventHandle());
  pool.paused.store(false);
  if (!pool.manager.start(kManagerStackReservation, [&pool] { managerThread(&pool); })) {
    pool.queue.close();
    pool.threadStartedEvent.store(0);
    pool.managerWakeEvent.store(0);
    pool.setState(kStopped);
    return false;
  }
  pool.liveThreads.store(0);
  pool.busyThreads.store(0);
  pool.queuedTasks.store(0);
  pool.runFlag.store(1);

  int failures = 0;
  for (int i = 0; i < limits.minThreads; ++i) {
    if (startWorker(state_, false)) {
      failures = 0;
      waitForStartedEvent(pool, pump);
    } else if (++failures >= kThreadStartFailureLimit) {
      break;
    }
  }

  if (pool.liveThreads.load() == 0) {
    pool.queue.close();
    platform::setEventHandle(pool.managerWakeEvent.load());
    pool.manager.join();
    pool.runFlag.store(0);
    pool.threadStartedEvent.store(0);
    pool.managerWakeEvent.store(0);
    pool.liveThreads.store(0);
    pool.setState(kStopped);
    return false;
  }

  pool.threadStartedEvent.store(started.eventHandle(0));
  pool.managerWakeEvent.store(wake.eventHandle(0));
  pool.taskDoneEvent.store(taskDone.eventHandle(0));
  pool.pauseEvent.store(pause.eventHandle(0));
  pool.minThreads.store(pool.liveThreads.load());

  if (CreatedCallback created = pool.createdCallback.load()) {
    int refused = 1;
    try {
      refused = created(pool.createdCallbackArgument.load());
    } catch (...) {
      // A callback that fails refuses the start.
    }
    if (refused != 0) {
      pool.setState(kClosingDropping);
      runClose(pool, kDropQueuedAndWait, pump);
      return false;
    }
  }
  pool.setState(kRunning);
  return true;
}

bool ThreadPool::createPool(const PoolOptions& options) {
  return createPool(options.minThreads, options.maxThreads, options.idleTimeoutMs,
                    options.wantTaskDoneEvent, options.wantPauseEvent, options.stackSize,
                    options.pumpMessages);
}

bool ThreadPool::closePool(int mode, std::optional<bool> pumpMessages) {
  State& pool = *state_;
  if (mode < kDropQueuedAndWait || mode > kRunQueued) {
    mode = kDropQueuedAndWait;
  }
  if (waitsForWorkers(mode) && currentWorkerPool == &pool) {
    return false;
  }
  const int before =
      pool.exchangeState(kRunning, dropsQueuedTasks(mode) ? kClosingDropping : kClosing);
  if (before == kStopped) {
    return true;
  }
  if (before != kRunning) {
    return false;
  }
  return runClose(pool, mode, pumpMessages.value_or(platform::isGuiThread()));
}

bool ThreadPool::pausePool() {
  State& pool = *state_;
  const EventHandle pause = pool.pauseEvent.load();
  if (pool.poolState.load() != kRunning || pause == 0) {
    return false;
  }
  pool.paused.store(true, std::memory_order_release);
  const bool reset = platform::resetEventHandle(pause);
  if (pool.poolState.load() != kRunning) {
    // A close began meanwhile and released the pool for good; keep it released.
    pool.paused.store(false, std::memory_order_release);
    platform::setEventHandle(pause);
    return false;
  }
  return reset;
}

bool ThreadPool::resumePool() {
  State& pool = *state_;
  const EventHandle pause = pool.pauseEvent.load();
  if (pool.poolState.load() != kRunning || pause == 0) {
    return false;
  }
  const bool set = platform::setEventHandle(pause);
  pool.paused.store(false, std::memory_order_release);
  return set;
}

bool ThreadPool::waitUntilResumed(uint32_t timeoutMs) {
  State& pool = *state_;
  const EventHandle pause = pool.pauseEvent.load();
  if (pool.poolState.load() != kRunning || pause == 0) {
    return false;
  }
  return platform::waitEventHandle(pause, timeoutMs) == WaitResult::kSignalled;
}

bool ThreadPool::postTask(TaskRoutine routine, uintptr_t first, uintptr_t second,
                          TaskDropRoutine drop) {
  State& pool = *state_;
  if (routine == nullptr || isStopMarker(routine) || pool.poolState.load() != kRunning) {
    return false;
  }
  pool.queuedTasks.fetch_add(1);
  const bool posted = pool.queue.post(PoolTask{routine, first, second, drop});
  if (!posted) {
    // The last worker may have cleared the count meanwhile; never go below 0.
    int queued = pool.queuedTasks.load();
    while (queued > 0 && !pool.queuedTasks.compare_exchange_weak(queued, queued - 1)) {
    }
  }
  if (pool.growthTest()) {
    platform::setEventHandle(pool.managerWakeEvent.load());
  }
  return posted;
}

bool ThreadPool::waitTaskDone(uint32_t timeoutMs, bool pumpMessages) {
  State& pool = *state_;
  const EventHandle taskDone = pool.taskDoneEvent.load();
  if (pool.poolState.load() != kRunning || taskDone == 0) {
    return false;
  }
  if (!pumpMessages) {
    return platform::waitEventHandle(taskDone, timeoutMs) == WaitResult::kSignalled;
  }
  constexpr uint32_t kStepMs = 20;
  uint32_t waited = 0;
  for (;;) {
    const WaitResult result = platform::waitEventHandle(taskDone, kStepMs, true);
    if (result != WaitResult::kTimedOut) {
      return result == WaitResult::kSignalled;
    }
    if (timeoutMs != kInfiniteWait) {
      waited += kStepMs;
      if (waited >= timeoutMs) {
        return false;
      }
    }
  }
}

bool ThreadPool::signalTaskDone() {
  State& pool = *state_;
  const EventHandle taskDone = pool.taskDoneEvent.load();
  return pool.poolState.load() == kRunning && platform::setEventHandle(taskDone);
}

ThreadPool::PoolState ThreadPool::getPoolState() const {
  const int word = state_->poolState.load();
  const auto state = word == kClosingDropping ? kClosing : static_cast<PoolState>(word);
  // A running pool always has a worker; without one it no longer runs.
  if (state == kRunning && state_->liveThreads.load() == 0) {
    return kStopped;
  }
  return state;
}

int ThreadPool::getLiveThreads() const {
  return state_->liveThreads.load();
}

int ThreadPool::getMaxThreads() const {
  return state_->maxThreads.load();
}

int ThreadPool::getBusyThreads() const {
  return state_->busyThreads.load();
}

int ThreadPool::getQueuedTasks() const {
  return state_->queuedTasks.load();
}

int ThreadPool::getIdleThreads() const {
  return state_->liveThreads.load() - state_->busyThreads.load();
}

bool ThreadPool::getFreeThreads(int& count) const {
  count = freeThreadCount(state_->liveThreads.load(), state_->busyThreads.load(),
                          state_->queuedTasks.load());
  return count > 0;
}

bool ThreadPool::getSpareCapacity(int& count) const {
  count = spareCapacityCount(state_->maxThreads.load(), state_->busyThreads.load(),
                             state_->queuedTasks.load());
  return count > 0;
}

bool ThreadPool::isPoolIdle() const {
  return state_->queuedTasks.load() == 0 && state_->busyThreads.load() == 0;
}

bool ThreadPool::setMaxThreads(int maxThreads) {
  State& pool = *state_;
  if (pool.poolState.load() != kRunning) {
    return false;
  }
  const int minThreads = pool.minThreads.load();
  const int settled = settleMaxThreads(maxThreads, minThreads, pool.threadCeiling.load());
  pool.maxThreads.store(settled);
  if (pool.growthTest()) {
    platform::setEventHandle(pool.managerWakeEvent.load());
  }
  return settled == maxThreads || maxThreads < minThreads;
}

bool ThreadPool::setIdleTimeout(int idleTimeoutMs) {
  State& pool = *state_;
  if (pool.poolState.load() != kRunning) {
    return false;
  }
  pool.idleTimeoutMs.store(settleIdleTimeout(idleTimeoutMs));
  return true;
}

bool ThreadPool::setStackSize(size_t stackSize) {
  State& pool = *state_;
  if (pool.poolState.load() != kRunning) {
    return false;
  }
  pool.stackSize.store(settleLaterStackSize(stackSize));
  return true;
}

void ThreadPool::setThreadCallbacks(std::optional<ThreadCallback> threadStart,
                                    std::optional<ThreadCallback> threadExit,
                                    std::optional<TaskDispatcher> dispatcher,
                                    std::optional<uintptr_t> threadStartArgument,
                                    std::optional<uintptr_t> threadExitArgument) {
  State& pool = *state_;
  storeIfGiven(pool.threadStartCallback, threadStart);
  storeIfGiven(pool.threadExitCallback, threadExit);
  storeIfGiven(pool.taskDispatcher, dispatcher);
  storeIfGiven(pool.threadStartArgument, threadStartArgument);
  storeIfGiven(pool.threadExitArgument, threadExitArgument);
}

void ThreadPool::setPoolCallbacks(std::optional<CreatedCallback> created,
                                  std::optional<ThreadCallback> closed,
                                  std::optional<uintptr_t> createdArgument,
                                  std::optional<uintptr_t> closedArgument) {
  State& pool = *state_;
  storeIfGiven(pool.createdCallback, created);
  storeIfGiven(pool.closedCallback, closed);
  storeIfGiven(pool.createdCallbackArgument, createdArgument);
  storeIfGiven(pool.closedCallbackArgument, closedArgument);
}

void ThreadPool::setThreadCeiling(int threadCeiling) {
  state_->threadCeiling.store(std::max(threadCeiling, 1));
}

int ThreadPool::getThreadCeiling() const {
  return state_->threadCeiling.load();
}

}  // namespace vantor::services
