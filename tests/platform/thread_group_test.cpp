#include "platform/thread_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/wait_for.h"

namespace vantor::platform {
namespace {

using namespace std::chrono_literals;

TEST(ThreadGroup, JoinAllWaitsForEveryThread) {
  std::atomic<int> ended{0};
  ThreadGroup group;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(group.start(0, [&ended] {
      std::this_thread::sleep_for(20ms);
      ++ended;
    }));
  }
  group.joinAll();
  EXPECT_EQ(ended, 4);
  EXPECT_EQ(group.heldCount(), 0u);
}

TEST(ThreadGroup, StartLetsGoOfEndedThreads) {
  // Without reaping every start would add one for good; with it, once the
  // earlier threads have ended a start leaves only its own.
  ThreadGroup group;
  bool reaped = false;
  for (int i = 0; i < 1000 && !reaped; ++i) {
    ASSERT_TRUE(group.start(0, [] {}));
    reaped = i > 0 && group.heldCount() == 1;
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(reaped);
}

TEST(ThreadGroup, JoinAllOnAMemberWaitsForTheOthers) {
  std::atomic<bool> sleeperEnded{false};
  std::atomic<bool> sawSleeperEnded{false};
  std::atomic<bool> joinerDone{false};
  {
    ThreadGroup group;
    ASSERT_TRUE(group.start(0, [&sleeperEnded] {
      std::this_thread::sleep_for(50ms);
      sleeperEnded = true;
    }));
    ASSERT_TRUE(group.start(0, [&] {
      group.joinAll();
      sawSleeperEnded = sleeperEnded.load();
      joinerDone = true;
    }));
    ASSERT_TRUE(vantor::testing::waitFor([&] { return joinerDone.load(); }));
  }  // the joiner let go of itself, so destroying the group does not wait on it
  EXPECT_TRUE(sawSleeperEnded);
}

TEST(ThreadGroup, DestroyingTheGroupJoins) {
  std::atomic<int> ended{0};
  {
    ThreadGroup group;
    ASSERT_TRUE(group.start(0, [&ended] {
      std::this_thread::sleep_for(20ms);
      ++ended;
    }));
  }
  EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace vantor::platform
