// Pool workers run on the stack reservation in force when they start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "services/thread_pool.h"
#include "support/thread_start_probe.h"
#include "support/wait_for.h"

namespace vantor::services {
namespace {

constexpr size_t kMiB = 1024 * 1024;

// What a task saw, and the door its holding variant waits at.
struct StackBoard {
  std::atomic<size_t> seen{0};
  std::promise<void> release;
  std::shared_future<void> released{release.get_future().share()};
};

StackBoard& boardOf(uintptr_t argument) {
  return *reinterpret_cast<StackBoard*>(argument);
}

void recordStack(uintptr_t board, uintptr_t) {
  boardOf(board).seen = vantor::testing::currentStackReservation();
}

// The reservation the task saw; 0 when it has not run within the bound.
size_t awaitSeen(const StackBoard& board) {
  EXPECT_TRUE(vantor::testing::waitFor([&] { return board.seen.load() != 0; }))
      << "the task never ran";
  return board.seen.load();
}

void recordStackAndHold(uintptr_t board, uintptr_t) {
  recordStack(board, 0);
  // Bounded, so that a test failing before the release still ends.
  boardOf(board).released.wait_for(std::chrono::seconds(60));
}

TEST(ThreadPoolStack, WorkersStartedAfterSetStackSizeUseTheNewSize) {
  // Above the default, rising, so that glibc cannot serve them with the
  // cached stack of an ended thread; whole MiB, which no system rounds.
  const size_t startStackSize = vantor::testing::defaultStackReservation() + kMiB;
  const size_t laterStackSize = startStackSize + kMiB;
  StackBoard core;
  StackBoard extra;
  ThreadPool pool;
  ASSERT_TRUE(pool.createPool(1, 2, kDefaultIdleTimeoutMs, true, true, startStackSize));
  ASSERT_TRUE(pool.postTask(recordStackAndHold, reinterpret_cast<uintptr_t>(&core)));
  EXPECT_EQ(awaitSeen(core), startStackSize);

  ASSERT_TRUE(pool.setStackSize(laterStackSize));
  // The only core worker is held, so the manager starts an extra one for this.
  ASSERT_TRUE(pool.postTask(recordStack, reinterpret_cast<uintptr_t>(&extra)));
  EXPECT_EQ(awaitSeen(extra), laterStackSize);
  EXPECT_EQ(pool.getLiveThreads(), 2);
  core.release.set_value();
  EXPECT_TRUE(pool.closePool(0));
}

}  // namespace
}  // namespace vantor::services
