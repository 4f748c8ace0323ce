/*
 * Checks how a thread is started, how its state is reported and how its handle owns it. The state
 * is 1 while the routine runs, 0 once it has ended with the handle still holding it, and -1 when
 * the handle holds nothing. Tests steer the routines through shared atomics: a routine polls the
 * release flag, so a test can look at a running thread before letting it end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/thread_id.h"
#include "services/thread_routines.h"
#include "support/wait_for.h"

namespace vantor::services {
namespace {

using vantor::testing::waitFor;

// Keeps its value between tests, so a test must set it before starting a routine that polls it.
std::atomic<bool> releaseRoutine{false};
std::atomic<uint32_t> routineThreadId{0};
std::atomic<uintptr_t> routineParameter{0};

void waitingRoutine(uintptr_t parameter) {
  routineParameter = parameter;
  routineThreadId = platform::currentThreadId();
  EXPECT_TRUE(waitFor([] { return releaseRoutine.load(); })) << "the routine was never released";
}

void throwingRoutine(uintptr_t) {
  // An int is not a std::exception, so a handler for that type alone would miss it.
  throw 1;
}

// Not atomic: the test assigns it before raising the release flag and the routine clears it after
// seeing the flag, which keeps the two accesses in order.
ThreadHandle selfReleasingHandle;
std::atomic<bool> handleReleased{false};

void selfReleasingRoutine(uintptr_t) {
  EXPECT_TRUE(waitFor([] { return releaseRoutine.load(); })) << "the routine was never released";
  // A handle that waited here for its own thread would never return, and the flag below would stay
  // false.
  selfReleasingHandle = ThreadHandle();
  handleReleased = true;
}

TEST(ThreadRoutinesTest, RunningThenEnded) {
  releaseRoutine = false;
  uint32_t id = 0;
  ThreadHandle handle = startThread(waitingRoutine, 42, &id);
  ASSERT_TRUE(handle);
  EXPECT_EQ(isThreadRunning(handle), 1);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, platform::currentThreadId());
  releaseRoutine = true;
  ASSERT_TRUE(waitFor([&] { return isThreadRunning(handle) != 1; }));
  EXPECT_EQ(isThreadRunning(handle), 0);
  EXPECT_EQ(routineParameter.load(), 42u);
  EXPECT_EQ(routineThreadId.load(), id);
  handle.wait();
  // Waiting also empties the handle, hence -1 and no longer 0.
  EXPECT_EQ(isThreadRunning(handle), -1);
}

TEST(ThreadRoutinesTest, EmptyHandleIsNotRunning) {
  ThreadHandle none;
  EXPECT_FALSE(none);
  EXPECT_EQ(isThreadRunning(none), -1);
  EXPECT_EQ(isThreadRunning(startThread(nullptr)), -1);
}

TEST(ThreadRoutinesTest, ThrowingRoutineEndsItsThreadOnly) {
  ThreadHandle handle = startThread(throwingRoutine);
  handle.wait();
  EXPECT_EQ(isThreadRunning(handle), -1);
}

std::atomic<bool> lingeringRoutineEnded{false};

void lingeringRoutine(uintptr_t) {
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  lingeringRoutineEnded = true;
}

TEST(ThreadRoutinesTest, ReplacingAHandleWaitsForTheOldThread) {
  releaseRoutine = true;
  lingeringRoutineEnded = false;
  ThreadHandle handle = startThread(lingeringRoutine);
  handle = startThread(waitingRoutine, 2);
  // Checked without polling: it holds because the assignment waited out the 30 ms sleep of the old
  // thread.
  EXPECT_TRUE(lingeringRoutineEnded);
  // The release flag is already set, so the new thread may be running or ended; both 1 and 0 are
  // right.
  EXPECT_NE(isThreadRunning(handle), -1);
  handle.wait();
  EXPECT_EQ(routineParameter.load(), 2u);
}

TEST(ThreadRoutinesTest, RoutineMayDropItsOwnHandle) {
  releaseRoutine = false;
  handleReleased = false;
  selfReleasingHandle = startThread(selfReleasingRoutine);
  releaseRoutine = true;
  ASSERT_TRUE(waitFor([] { return handleReleased.load(); }));
  EXPECT_EQ(isThreadRunning(selfReleasingHandle), -1);
}

}  // namespace
}  // namespace vantor::services
