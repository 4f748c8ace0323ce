#include "platform/thread_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "support/thread_start_probe.h"

namespace vantor::platform {
namespace {

using vantor::testing::currentStackReservation;
using vantor::testing::defaultStackReservation;

constexpr size_t kMiB = 1024 * 1024;

// Starts a thread with `reservation` and returns the reservation it saw.
size_t reservationSeenWith(size_t reservation) {
  size_t seen = 0;
  StartedThread thread;
  EXPECT_TRUE(thread.start(reservation, [&seen] { seen = currentStackReservation(); }));
  thread.join();
  return seen;
}

TEST(StartedThread, ZeroReservationIsTheSystemDefault) {
  // glibc may hand out the larger cached stack of an ended thread.
  EXPECT_GE(reservationSeenWith(0), defaultStackReservation());
}

TEST(StartedThread, LargeReservationIsAppliedExactly) {
  // Above the default, in rising order, so that no stack of an ended thread,
  // which glibc hands out again for a smaller request, can serve them; whole
  // MiB above 1 MiB are what every system applies unrounded.
  const size_t base = defaultStackReservation();
  for (const size_t reservation : {base + kMiB, base + 3 * kMiB}) {
    EXPECT_EQ(reservationSeenWith(reservation), reservation) << reservation;
  }
}

TEST(StartedThread, SmallReservationIsRaisedOnlyToTheSystemMinimum) {
  const size_t seen = reservationSeenWith(8192);
  EXPECT_GE(seen, 8192u);
  EXPECT_LT(seen, defaultStackReservation());
}

TEST(StartedThread, RunsTheRoutineAndJoinWaitsForIt) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool finished = false;  // plain on purpose: join must order it
  StartedThread thread;
  ASSERT_TRUE(thread.start(0, [released, &finished] {
    released.wait();
    finished = true;
  }));
  EXPECT_TRUE(thread.joinable());
  release.set_value();
  thread.join();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(thread.joinable());
  thread.join();  // nothing held: does nothing
}

TEST(StartedThread, DestroyAndMoveAssignmentJoinTheHeldThread) {
  std::atomic<int> finished{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const auto count = [&finished] { ++finished; };
  {
    StartedThread thread;
    ASSERT_TRUE(thread.start(0, count));
    EXPECT_FALSE(thread.start(0, count));  // already holds one
    StartedThread other;
    ASSERT_TRUE(other.start(0, [released, count] {
      released.wait();
      count();
    }));
    thread = std::move(other);
    EXPECT_EQ(finished.load(), 1);
    EXPECT_FALSE(other.joinable());  // NOLINT(bugprone-use-after-move): moved-from is empty
    StartedThread moved(std::move(thread));
    EXPECT_FALSE(thread.joinable());  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(moved.joinable());
    release.set_value();
  }
  EXPECT_EQ(finished.load(), 2);
}

TEST(StartedThread, DetachedThreadRunsToItsEnd) {
  std::promise<int> done;
  std::future<int> result = done.get_future();
  StartedThread thread;
  ASSERT_TRUE(thread.start(0, [&done] { done.set_value(7); }));
  thread.detach();
  EXPECT_FALSE(thread.joinable());
  EXPECT_EQ(result.get(), 7);
}

TEST(StartedThread, RefusesEmptyRoutineAndKeepsExceptionsOnItsThread) {
  StartedThread thread;
  EXPECT_FALSE(thread.start(0, std::function<void()>()));
  EXPECT_FALSE(thread.joinable());
  std::atomic<bool> reached{false};
  ASSERT_TRUE(thread.start(0, [&reached] {
    reached = true;
    throw std::runtime_error("stays here");
  }));
  thread.join();
  EXPECT_TRUE(reached.load());
}

StartedThread selfJoiningThread;

TEST(StartedThread, JoinOnItsOwnThreadDetaches) {
  std::promise<void> stored;
  std::shared_future<void> isStored = stored.get_future().share();
  std::promise<bool> joined;
  std::future<bool> result = joined.get_future();
  ASSERT_TRUE(selfJoiningThread.start(0, [isStored, &joined] {
    isStored.wait();
    selfJoiningThread.join();
    joined.set_value(selfJoiningThread.joinable());
  }));
  stored.set_value();
  EXPECT_FALSE(result.get());
}

}  // namespace
}  // namespace vantor::platform
