/*
 * Real worker threads are started, held, paused and closed to pin the pool's life cycle. Tasks get
 * the address of a counter board as an integer argument and report through its atomics, while a
 * gate keeps chosen workers busy until a test releases them. Tests poll with a bounded wait before
 * they read counts that another thread changes. A board is declared before its pool, so the pool's
 * destructor finishes with the workers while the board still exists.
 */
#include "services/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/heap.h"
#include "support/wait_for.h"

namespace vantor::services {
namespace {

using vantor::testing::waitFor;

// A door that tasks wait at until the test opens it.
class Gate {
 public:
  void open() {
    // The flag changes under the lock, so a task between testing it and going to sleep cannot miss
    // the notification.
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  // Waits for the test to open the door. Bounded, and generously: a test
  // that fails before it opens still lets its tasks end, so that destroying
  // its pool does not hang.
  void pass() {
    std::unique_lock lock(mutex_);
    // The predicate lets a task that arrives after the opening pass at once, and it also covers
    // spurious wake-ups.
    EXPECT_TRUE(opened_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; }))
        << "the gate was never opened";
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// What the tasks of one test touch; handed to them as their first argument.
struct Board {
  Gate gate;
  // Started rises before the gate and finished after it; the difference is the number of tasks
  // being held.
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::atomic<int> ran{0};
  std::atomic<int> dropped{0};
  std::atomic<int> closed{0};
};

// Reverses argumentOf. No ownership passes with the integer, so the board has to outlive every
// task and callback that was given it.
Board& boardOf(uintptr_t argument) {
  return *reinterpret_cast<Board*>(argument);
}
uintptr_t argumentOf(Board& board) {
  return reinterpret_cast<uintptr_t>(&board);
}

// Occupies one worker until the gate opens, which lets a test fix the number of busy workers.
void blockingTask(uintptr_t board, uintptr_t) {
  ++boardOf(board).started;
  boardOf(board).gate.pass();
  ++boardOf(board).finished;
}
void countingTask(uintptr_t board, uintptr_t) {
  ++boardOf(board).ran;
}
// Given to postTask as the drop routine, it runs in place of a task that is thrown away and
// receives that task's arguments.
void countDrop(uintptr_t board, uintptr_t) {
  ++boardOf(board).dropped;
}
void countClose(uintptr_t board) {
  ++boardOf(board).closed;
}

// A pool with one busy worker and `queued` tasks behind it, closed by the test.
class ClosingPool : public ::testing::Test {
 protected:
  void startWithQueue(int queued) {
    // The callbacks are set before the start. An empty optional leaves that setting as it is.
    pool_.setPoolCallbacks(std::nullopt, countClose, std::nullopt, argumentOf(board_));
    // With one worker at most, the pool cannot grow and start the queued tasks early.
    ASSERT_TRUE(pool_.createPool(1, 1));
    ASSERT_TRUE(pool_.postTask(blockingTask, argumentOf(board_)));
    // Without this wait the blocking task might still be in the queue and would be counted by the
    // check at the end.
    ASSERT_TRUE(waitFor([&] { return board_.started == 1; }));
    for (int i = 0; i < queued; ++i) {
      ASSERT_TRUE(pool_.postTask(countingTask, argumentOf(board_), 0, countDrop));
    }
    EXPECT_EQ(pool_.getQueuedTasks(), queued);
  }

  // Closes on another thread, opens the gate once the close has begun, and
  // returns what the close returned.
  bool closeWaiting(int mode) {
    // Written by the closing thread and read after join, which orders the two accesses.
    bool result = false;
    std::thread closer([&] { result = pool_.closePool(mode); });
    // The gate must stay shut until the close has begun. Opened earlier, the worker could run the
    // queued tasks before mode 0 had a chance to drop them.
    EXPECT_TRUE(waitFor([&] { return pool_.getPoolState() == ThreadPool::kClosing; }));
    board_.gate.open();
    closer.join();
    return result;
  }

  // Declared before the pool and therefore destroyed after it, as tasks and the close callback
  // still use it during the pool's destructor.
  Board board_;
  ThreadPool pool_;
};

TEST(ThreadPool, StartsWithDefaultsAndStops) {
  ThreadPool pool;
  EXPECT_EQ(pool.getPoolState(), ThreadPool::kStopped);
  ASSERT_TRUE(pool.createPool());
  EXPECT_EQ(pool.getPoolState(), ThreadPool::kRunning);
  // Read without waiting: the core workers are already counted when createPool returns.
  EXPECT_EQ(pool.getLiveThreads(), 5);
  EXPECT_EQ(pool.getMaxThreads(), 5);
  EXPECT_TRUE(pool.isPoolIdle());
  EXPECT_FALSE(pool.createPool(3));  // a second start changes nothing
  EXPECT_EQ(pool.getLiveThreads(), 5);
  EXPECT_TRUE(pool.closePool());
  EXPECT_EQ(pool.getPoolState(), ThreadPool::kStopped);
  EXPECT_EQ(pool.getLiveThreads(), 0);
  EXPECT_TRUE(pool.closePool());       // already stopped
  ASSERT_TRUE(pool.createPool(2, 3));  // and it starts again
  EXPECT_EQ(pool.getLiveThreads(), 2);
  EXPECT_EQ(pool.getMaxThreads(), 3);
}

TEST(ThreadPool, SettlesLimitsAtStart) {
  struct Case {
    int minThreads, maxThreads, live, max;
  };
  // Zero limits settle to one worker, and a maximum of 1 below a minimum of 3 is raised to 3.
  const Case cases[] = {{0, 0, 1, 1}, {3, 1, 3, 3}, {10, 20, 10, 20}};
  for (const Case& c : cases) {
    ThreadPool pool;
    ASSERT_TRUE(pool.createPool(c.minThreads, c.maxThreads));
    EXPECT_EQ(pool.getLiveThreads(), c.live) << c.minThreads;
    EXPECT_EQ(pool.getMaxThreads(), c.max) << c.minThreads;
  }
}

TEST(ThreadPool, RunsEveryPostedTaskWithItsArguments) {
  struct Sum {
    std::atomic<uintptr_t> total{0};
  } sum;
  ThreadPool pool;
  ASSERT_TRUE(pool.createPool(4));
  // A lambda without captures converts to a plain function pointer, so the target has to travel in
  // the first argument.
  auto add = [](uintptr_t target, uintptr_t amount) {
    reinterpret_cast<Sum*>(target)->total += amount;
  };
  for (uintptr_t i = 1; i <= 1000; ++i) {
    ASSERT_TRUE(pool.postTask(add, reinterpret_cast<uintptr_t>(&sum), i));
  }
  // Mode 1 runs the queue empty before it returns, so the total can be compared at once: 1 to 1000
  // add up to 500500.
  EXPECT_TRUE(pool.closePool(1));
  EXPECT_EQ(sum.total, 1000u * 1001u / 2);
}

TEST(ThreadPool, RefusesTasksItCannotRun) {
  Board board;
  ThreadPool pool;
  EXPECT_FALSE(pool.postTask(countingTask, argumentOf(board)));  // stopped
  ASSERT_TRUE(pool.createPool(1));
  EXPECT_FALSE(pool.postTask(nullptr));
  // The made-up pointer is never called, since this combination of routine and arguments is turned
  // away before it reaches the queue.
  EXPECT_FALSE(pool.postTask(reinterpret_cast<TaskRoutine>(static_cast<uintptr_t>(-2)),
                             static_cast<uintptr_t>(-1), static_cast<uintptr_t>(-1)));
  EXPECT_EQ(pool.getQueuedTasks(), 0);
  EXPECT_EQ(pool.getLiveThreads(), 1);  // no worker was stopped
  EXPECT_TRUE(pool.postTask(countingTask, argumentOf(board)));
  EXPECT_TRUE(pool.closePool(1));
  EXPECT_EQ(board.ran, 1);
}

TEST(ThreadPool, FailingTaskLeavesItsWorkerRunning) {
  Board board;
  ThreadPool pool;
  ASSERT_TRUE(pool.createPool(1));
  // The pool has a single worker, so the counting task can run only if that worker caught the
  // exception and went on.
  ASSERT_TRUE(pool.postTask([](uintptr_t, uintptr_t) { throw 1; }));
  ASSERT_TRUE(pool.postTask(countingTask, argumentOf(board)));
  EXPECT_TRUE(pool.closePool(1));
  EXPECT_EQ(board.ran, 1);
}

TEST_F(ClosingPool, ModeZeroDropsQueuedTasksAndWaitsForTheRunningOne) {
  startWithQueue(5);
  EXPECT_TRUE(closeWaiting(0));
  // The close waited for the held task, so this can be read without polling.
  EXPECT_EQ(board_.finished, 1);
  EXPECT_EQ(board_.ran, 0);
  EXPECT_EQ(board_.dropped, 5);
  EXPECT_EQ(board_.closed, 1);
  EXPECT_EQ(pool_.getPoolState(), ThreadPool::kStopped);
  EXPECT_EQ(pool_.getLiveThreads(), 0);
  EXPECT_EQ(pool_.getQueuedTasks(), 0);
}

TEST_F(ClosingPool, ModeOutsideTheFourIsModeZero) {
  startWithQueue(3);
  // Modes run from 0 to 3; 7 drops the queue and waits, just as 0 does.
  EXPECT_TRUE(closeWaiting(7));
  EXPECT_EQ(board_.ran, 0);
  EXPECT_EQ(board_.dropped, 3);
  EXPECT_EQ(board_.closed, 1);
}

TEST_F(ClosingPool, ModeOneRunsQueuedTasksBeforeReturning) {
  startWithQueue(5);
  EXPECT_TRUE(closeWaiting(1));
  EXPECT_EQ(board_.ran, 5);
  EXPECT_EQ(board_.dropped, 0);
  EXPECT_EQ(board_.closed, 1);
  EXPECT_EQ(pool_.getPoolState(), ThreadPool::kStopped);
}

TEST_F(ClosingPool, ModesTwoAndThreeReturnAtOnceAndTheLastWorkerFinishes) {
  struct Case {
    int mode, ran, dropped;
  };
  // Both modes return at once. Mode 2 drops the four queued tasks, mode 3 lets the worker run
  // them.
  for (const Case c : {Case{2, 0, 4}, Case{3, 4, 0}}) {
    Board board;
    ThreadPool pool;
    pool.setPoolCallbacks(std::nullopt, countClose, std::nullopt, argumentOf(board));
    ASSERT_TRUE(pool.createPool(1, 1));
    ASSERT_TRUE(pool.postTask(blockingTask, argumentOf(board)));
    ASSERT_TRUE(waitFor([&] { return board.started == 1; }));
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(pool.postTask(countingTask, argumentOf(board), 0, countDrop));
    }
    ASSERT_TRUE(pool.closePool(c.mode));
    // The worker is still in its task: the close is under way, not done.
    EXPECT_EQ(pool.getPoolState(), ThreadPool::kClosing);
    // A close under way locks out a second close, a new start and further tasks until the pool has
    // stopped.
    EXPECT_FALSE(pool.closePool(0));
    EXPECT_FALSE(pool.createPool());
    // Compared with itself instead of a fixed number, because the two modes treat the queue
    // differently.
    const int queued = pool.getQueuedTasks();
    EXPECT_FALSE(pool.postTask(countingTask, argumentOf(board)));
    EXPECT_EQ(pool.getQueuedTasks(), queued);
    EXPECT_EQ(board.closed, 0);
    board.gate.open();
    ASSERT_TRUE(waitFor([&] { return pool.getPoolState() == ThreadPool::kStopped; }));
    // Checked right after the state turns to stopped, so the close callback must have run before
    // that change.
    EXPECT_EQ(board.closed, 1) << c.mode;
    EXPECT_EQ(board.ran, c.ran) << c.mode;
    EXPECT_EQ(board.dropped, c.dropped) << c.mode;
  }
}

TEST(ThreadPool, DroppedTasksReleaseTheirBlocks) {
  Board board;
  ThreadPool pool;
  ASSERT_TRUE(pool.createPool(1, 1));
  ASSERT_TRUE(pool.postTask(blockingTask, argumentOf(board)));
  ASSERT_TRUE(waitFor([&] { return board.started == 1; }));
  // Serves as both task and drop routine. Exactly one of the two runs for a posted task, so each
  // block is freed once.
  auto release = [](uintptr_t block, uintptr_t) {
    platform::heapFree(reinterpret_cast<void*>(block));
  };
  for (int i = 0; i < 8; ++i) {
    void* block = platform::heapAllocate(64);
    // Ten letters and the terminating zero make 11 bytes, well within the 64 allocated.
    std::memcpy(block, "relay text", 11);
    ASSERT_TRUE(pool.postTask(release, reinterpret_cast<uintptr_t>(block), 0, release));
  }
  ASSERT_TRUE(pool.closePool(2));
  board.gate.open();
  ASSERT_TRUE(waitFor([&] { return pool.getPoolState() == ThreadPool::kStopped; }));
  // The leak checker of the native build fails the run if any block was kept.
}

TEST(ThreadPool, CloseFromOwnWorkerIsRefusedUnlessItDoesNotWait) {
  struct Context {
    ThreadPool pool;
    // Starts at -1 so that a close that was never tried differs from a refused (0) and an accepted
    // one (1).
    std::atomic<int> waitingClose{-1};
    std::atomic<int> nonWaitingClose{-1};
  } context;
  ASSERT_TRUE(context.pool.createPool(2));
  ASSERT_TRUE(context.pool.postTask(
      [](uintptr_t argument, uintptr_t) {
        auto& c = *reinterpret_cast<Context*>(argument);
        // A waiting close would wait for the very worker that calls it, so it is refused and
        // leaves the pool running; the next call can then succeed.
        c.waitingClose = c.pool.closePool(0) ? 1 : 0;
        c.nonWaitingClose = c.pool.closePool(2) ? 1 : 0;
      },
      reinterpret_cast<uintptr_t>(&context)));
  ASSERT_TRUE(waitFor([&] { return context.pool.getPoolState() == ThreadPool::kStopped; }));
  EXPECT_EQ(context.waitingClose, 0);
  EXPECT_EQ(context.nonWaitingClose, 1);
}

// Counts worker threads that have really ended: a thread-local object's
// destructor runs after the thread's routine has returned, and lingers there
// so that a close that does not wait for it would return first.
std::atomic<int> endedWorkerThreads{0};

struct ThreadEndMark {
  ~ThreadEndMark() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ++endedWorkerThreads;
  }
};

// The mark is created when a thread first passes its declaration, so this has to run on each
// worker. As the start callback it does, and the destructor then fires once per ended thread.
void markThreadEnd(uintptr_t) {
  thread_local ThreadEndMark mark;
  static_cast<void>(mark);
}

TEST(ThreadPool, DestroyedFromItsOwnWorkerFinishesSafely) {
  Board board;
  endedWorkerThreads = 0;
  // Allocated on the heap because one of its own tasks deletes it.
  auto* pool = new ThreadPool;
  pool->setThreadCallbacks(markThreadEnd);
  pool->setPoolCallbacks(std::nullopt, countClose, std::nullopt, argumentOf(board));
  ASSERT_TRUE(pool->createPool(3));
  ASSERT_TRUE(pool->postTask(blockingTask, argumentOf(board)));
  // One worker is now held in its task, so the deletion below happens while another thread is
  // still busy.
  ASSERT_TRUE(waitFor([&] { return board.started == 1; }));
  ASSERT_TRUE(pool->postTask(
      [](uintptr_t target, uintptr_t) { delete reinterpret_cast<ThreadPool*>(target); },
      reinterpret_cast<uintptr_t>(pool)));
  // The running task outlives the pool object; the state outlives both.
  board.gate.open();
  // The pool pointer is dangling by now; the test can follow the shutdown only through the board.
  ASSERT_TRUE(waitFor([&] { return board.closed == 1; }));
  EXPECT_EQ(board.finished, 1);
  // Nobody is left to wait for the workers; the test does, so that none of
  // them is still running when the process exits.
  ASSERT_TRUE(waitFor([] { return endedWorkerThreads == 3; }));
}

TEST(ThreadPool, DestroyWaitsForTheRunningTask) {
  Board board;
  // Declared outside the block so that it can open the gate while the pool's destructor is already
  // waiting, and be joined afterwards.
  std::thread opener;
  {
    ThreadPool pool;
    ASSERT_TRUE(pool.createPool(1, 1));
    ASSERT_TRUE(pool.postTask(blockingTask, argumentOf(board)));
    ASSERT_TRUE(pool.postTask(countingTask, argumentOf(board), 0, countDrop));
    ASSERT_TRUE(waitFor([&] { return board.started == 1; }));
    opener = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      board.gate.open();
    });
  }
  EXPECT_EQ(board.finished, 1);
  // The queued task is either run or dropped, but it must not vanish or be handled twice.
  EXPECT_EQ(board.ran + board.dropped, 1);
  opener.join();
}

TEST(ThreadPool, NoWorkerThreadOutlivesAWaitingClose) {
  for (const int mode : {0, 1}) {
    endedWorkerThreads = 0;
    ThreadPool pool;
    pool.setThreadCallbacks(markThreadEnd);
    ASSERT_TRUE(pool.createPool(3, 3));
    ASSERT_TRUE(pool.closePool(mode));
    // No polling here: each thread lingers 30 ms at its end, so a count of 3 on return proves that
    // the close waited for the threads themselves and not just for their tasks.
    EXPECT_EQ(endedWorkerThreads, 3) << mode;
  }
}

TEST(ThreadPool, DestroyWaitsForTheThreadsOfACloseThatDidNotWait) {
  endedWorkerThreads = 0;
  {
    ThreadPool pool;
    pool.setThreadCallbacks(markThreadEnd);
    ASSERT_TRUE(pool.createPool(2, 2));
    // Mode 2 returns without waiting, which leaves the pool's destructor at the end of the block
    // to wait for both threads.
    ASSERT_TRUE(pool.closePool(2));
  }
  EXPECT_EQ(endedWorkerThreads, 2);
}

TEST(ThreadPool, GrowsOneWorkerAtATimeUpToItsMaximum) {
  Board board;
  ThreadPool pool;
  // Two core workers, at most four, and an idle time-out of 100 ms that keeps the shrinking part
  // short.
  ASSERT_TRUE(pool.createPool(2, 4, 100));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(pool.postTask(blockingTask, argumentOf(board)));
  }
  // Six blocking tasks fill the four possible workers, and the other two have to stay queued.
  ASSERT_TRUE(waitFor([&] { return board.started == 4; }));
  EXPECT_EQ(pool.getLiveThreads(), 4);
  EXPECT_EQ(pool.getBusyThreads(), 4);
  EXPECT_EQ(pool.getQueuedTasks(), 2);
  EXPECT_EQ(pool.getIdleThreads(), 0);
  int count = -1;
  // With nothing left the call returns false and still writes 0, replacing the -1 set before.
  EXPECT_FALSE(pool.getFreeThreads(count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(pool.getSpareCapacity(count));
  EXPECT_EQ(count, 0);
  board.gate.open();
  ASSERT_TRUE(waitFor([&] { return board.finished == 6; }));
  // Extra workers leave after their idle time-out; core workers stay.
  ASSERT_TRUE(waitFor([&] { return pool.getLiveThreads() == 2; }));
  // Three more time-outs pass, enough for a core worker to leave if the time-out applied to it
  // too.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pool.getLiveThreads(), 2);
  EXPECT_TRUE(pool.isPoolIdle());
}

TEST(ThreadPool, GrowsUntilBusyAndQueuedNoLongerExceedTheWorkers) {
  Board board;
  ThreadPool pool;
  ASSERT_TRUE(pool.createPool(10, 20));
  for (int i = 0; i < 13; ++i) {
    ASSERT_TRUE(pool.postTask(blockingTask, argumentOf(board)));
  }
  ASSERT_TRUE(waitFor([&] { return board.started == 13; }));
  // A range instead of an exact number, because the pool may start a worker more than the tasks
  // turn out to need.
  EXPECT_GE(pool.getLiveThreads(), 13);
  EXPECT_LE(pool.getLiveThreads(), 20);
  int spare = 0;
  EXPECT_TRUE(pool.getSpareCapacity(spare));
  // Maximum 20 less 13 busy and none queued.
  EXPECT_EQ(spare, 7);
  // Without this the pool's destructor would wait for the held tasks until the gate's own time
  // limit.
  board.gate.open();
}

TEST(ThreadPool, SetMaxThreadsKeepsBetweenMinimumAndCeiling) {
  ThreadPool pool;
  EXPECT_FALSE(pool.setMaxThreads(8));  // stopped
  pool.setThreadCeiling(12);
  ASSERT_TRUE(pool.createPool(10, 20));
  EXPECT_EQ(pool.getMaxThreads(), 12);
  // A value below the minimum is accepted and raised to 10, so true does not mean that the exact
  // value was taken.
  EXPECT_TRUE(pool.setMaxThreads(3));
  EXPECT_EQ(pool.getMaxThreads(), 10);
  EXPECT_TRUE(pool.setMaxThreads(12));
  EXPECT_EQ(pool.getMaxThreads(), 12);
  // Above the ceiling the call fails and the maximum stays where it is.
  EXPECT_FALSE(pool.setMaxThreads(13));
  EXPECT_EQ(pool.getMaxThreads(), 12);
  EXPECT_TRUE(pool.setIdleTimeout(1));
  EXPECT_TRUE(pool.setStackSize(30000));
}

TEST(ThreadPool, GrowthOnEveryBusyMessageStopsAtTheCeiling) {
  Board board;
  ThreadPool pool;
  pool.setThreadCeiling(4);
  ASSERT_TRUE(pool.createPool(2, 2));
  int refusals = 0;
  for (int message = 0; message < 6; ++message) {
    // What the relay link does for each message: grow when nobody is idle.
    if (pool.getIdleThreads() < 1 && !pool.setMaxThreads(pool.getMaxThreads() + 1)) {
      ++refusals;
    }
    ASSERT_TRUE(pool.postTask(blockingTask, argumentOf(board)));
    // Waiting in every round lets the worker counts settle before the next message reads them.
    // Once four tasks are held, later ones just queue.
    ASSERT_TRUE(
        waitFor([&] { return board.started == std::min(message + 1, pool.getMaxThreads()); }));
  }
  EXPECT_EQ(pool.getMaxThreads(), 4);
  EXPECT_EQ(pool.getLiveThreads(), 4);
  EXPECT_GE(refusals, 1);
  board.gate.open();
}

TEST(ThreadPool, PausedPoolHoldsTasksUntilResumed) {
  Board board;
  ThreadPool pool;
  ASSERT_TRUE(pool.createPool(2));
  ASSERT_TRUE(pool.pausePool());
  // A wait of 0 only asks for the present state.
  EXPECT_FALSE(pool.waitUntilResumed(0));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pool.postTask(countingTask, argumentOf(board)));
  }
  // Every finished task sets the task-done event: it stays unset while paused.
  EXPECT_FALSE(pool.waitTaskDone(50));
  EXPECT_EQ(board.ran, 0);
  ASSERT_TRUE(pool.resumePool());
  EXPECT_TRUE(pool.waitUntilResumed(0));
  ASSERT_TRUE(waitFor([&] { return board.ran == 3; }));
}

TEST(ThreadPool, CloseReleasesAPausedPool) {
  Board board;
  ThreadPool pool;
  ASSERT_TRUE(pool.createPool(2));
  ASSERT_TRUE(pool.pausePool());
  ASSERT_TRUE(pool.postTask(countingTask, argumentOf(board)));
  // Workers of a paused pool take no tasks, so a close that drains the queue has to release them
  // first or it would never end.
  EXPECT_TRUE(pool.closePool(1));
  EXPECT_EQ(board.ran, 1);
}

TEST(ThreadPool, WithoutOptionalEventsTheirOperationsFail) {
  Board board;
  ThreadPool pool;
  // Both false flags leave out the events behind pausing and task-done waits. Tasks and the close
  // do not depend on them.
  ASSERT_TRUE(pool.createPool(1, 1, 10000, false, false));
  EXPECT_FALSE(pool.pausePool());
  EXPECT_FALSE(pool.resumePool());
  EXPECT_FALSE(pool.waitUntilResumed(0));
  EXPECT_FALSE(pool.waitTaskDone(0));
  EXPECT_FALSE(pool.signalTaskDone());
  ASSERT_TRUE(pool.postTask(countingTask, argumentOf(board)));
  EXPECT_TRUE(pool.closePool(1));
  EXPECT_EQ(board.ran, 1);
}

TEST(ThreadPool, TaskDoneEventFollowsFinishedTasks) {
  Board board;
  ThreadPool pool;
  EXPECT_FALSE(pool.waitTaskDone(0));  // stopped
  ASSERT_TRUE(pool.createPool(1));
  EXPECT_FALSE(pool.waitTaskDone(0));
  EXPECT_FALSE(pool.waitTaskDone(100, true));  // 5 steps of 20 ms, nothing done
  ASSERT_TRUE(pool.postTask(countingTask, argumentOf(board)));
  // The event is set after the task has run, so the count can be read right away.
  EXPECT_TRUE(pool.waitTaskDone());
  EXPECT_EQ(board.ran, 1);
  ASSERT_TRUE(pool.postTask(countingTask, argumentOf(board)));
  EXPECT_TRUE(pool.waitTaskDone(platform::kInfiniteWait, true));
  // Sets the same event by hand, without a task, which lets the zero wait below succeed.
  EXPECT_TRUE(pool.signalTaskDone());
  EXPECT_TRUE(pool.waitTaskDone(0));
}

TEST(ThreadPool, StartsAndClosesWhileServicingMessages) {
  Board board;
  ThreadPool pool;
  // The last argument makes the start service messages while it waits; the wait and the close
  // below ask for the same with their own flag.
  ASSERT_TRUE(pool.createPool(3, 3, 10000, true, true, 0, true));
  EXPECT_EQ(pool.getLiveThreads(), 3);
  ASSERT_TRUE(pool.postTask(countingTask, argumentOf(board)));
  EXPECT_TRUE(pool.waitTaskDone(platform::kInfiniteWait, true));
  EXPECT_TRUE(pool.closePool(1, true));
  EXPECT_EQ(pool.getPoolState(), ThreadPool::kStopped);
  EXPECT_EQ(board.ran, 1);
}

TEST(ThreadPool, ThreadCallbacksRunOnEveryWorker) {
  struct Counts {
    std::atomic<int> started{0};
    std::atomic<int> exited{0};
    std::atomic<int> dispatched{0};
  } counts;
  Board board;
  ThreadPool pool;
  const auto countsArgument = reinterpret_cast<uintptr_t>(&counts);
  pool.setThreadCallbacks([](uintptr_t c) { ++reinterpret_cast<Counts*>(c)->started; },
                          [](uintptr_t c) { ++reinterpret_cast<Counts*>(c)->exited; }, std::nullopt,
                          countsArgument, countsArgument);
  ASSERT_TRUE(pool.createPool(3));
  ASSERT_TRUE(waitFor([&] { return counts.started == 3; }));
  // A dispatcher set on a running pool takes every later task.
  static Counts* dispatchCounts = &counts;
  // The two empty optionals keep the start and exit callbacks, as the exit count at the end
  // confirms. The dispatcher receives no context argument and cannot capture, hence the static
  // pointer.
  pool.setThreadCallbacks(std::nullopt, std::nullopt,
                          [](TaskRoutine routine, uintptr_t first, uintptr_t second) {
                            ++dispatchCounts->dispatched;
                            // The pool leaves the call to the dispatcher; without this line the
                            // task would be taken but never run.
                            routine(first, second);
                          });
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(pool.postTask(countingTask, argumentOf(board)));
  }
  EXPECT_TRUE(pool.closePool(1));
  EXPECT_EQ(board.ran, 4);
  EXPECT_EQ(counts.dispatched, 4);
  // The waiting close returns after the exit callbacks, so no polling is needed.
  EXPECT_EQ(counts.exited, 3);
}

TEST(ThreadPool, RefusingCreatedCallbackClosesTheFreshPool) {
  Board board;
  ThreadPool pool;
  // A non-zero result refuses the start. The pool is then closed again, and the close callback
  // runs even though createPool returns false.
  pool.setPoolCallbacks([](uintptr_t) { return 1; }, countClose, 0, argumentOf(board));
  EXPECT_FALSE(pool.createPool(3));
  EXPECT_EQ(board.closed, 1);
  EXPECT_EQ(pool.getPoolState(), ThreadPool::kStopped);
  EXPECT_EQ(pool.getLiveThreads(), 0);
  // The argument 7 less 7 gives 0, which accepts the start.
  pool.setPoolCallbacks([](uintptr_t argument) { return static_cast<int>(argument) - 7; },
                        std::nullopt, 7);
  EXPECT_TRUE(pool.createPool(3));
  EXPECT_TRUE(pool.closePool());
  // The close callback and its board were kept by the second setup, so this close adds one to the
  // earlier count.
  EXPECT_EQ(board.closed, 2);
}

}  // namespace
}  // namespace vantor::services
