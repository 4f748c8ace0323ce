#include "core/seamless_binding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "relay_fixture.h"
#include "support/wait_for.h"

namespace vantor::core::testing {
namespace {

class SeamlessBindingTest : public RelayFixture {};

TEST_F(SeamlessBindingTest, BindsTheNewestPendingGroupAndLeavesTheOthers) {
  writePending("a1/b2/a1/");
  EXPECT_EQ(seamlessBinding(directory_, kAppId, kGroup), "a1");
  EXPECT_EQ(bindingOf(), "a1");
  EXPECT_EQ(pendingText(), "b2/");
  EXPECT_EQ(logLines(), std::vector<std::string>({"无感绑定->123456->a1"}));
  EXPECT_TRUE(clock_.pauses().empty());
}

TEST_F(SeamlessBindingTest, WaitsTwentyTriesForAPendingGroup) {
  EXPECT_EQ(seamlessBinding(directory_, kAppId, kGroup), "");
  EXPECT_EQ(clock_.pauses(), std::vector<int64_t>(20, 100));
  EXPECT_EQ(bindingOf(), "");
  EXPECT_TRUE(logLines().empty());

  clock_.onPause([this](int64_t, size_t number) {
    if (number == 20 + 5) {
      // The lock is free here. Taken without a timed wait, which ThreadSanitizer
      // does not follow.
      PendingListLock lock(std::chrono::milliseconds(0));
      PendingGroupList(directory_).add(lock, "c3");
    }
  });
  EXPECT_EQ(seamlessBinding(directory_, kAppId, "777"), "c3");
  EXPECT_EQ(bindingOf("777"), "c3");
  EXPECT_EQ(pendingText(), "");
}

TEST_F(SeamlessBindingTest, ANumberBoundMeanwhileKeepsItsBindingAndTheListItsEntries) {
  // The list is empty at first so the binder pauses; the number is then bound by
  // the 记录 command, and the entry that arrives is not used up.
  clock_.onPause([this](int64_t, size_t number) {
    if (number == 1) {
      bind(kGroup, "elsewhere");
      writePending("a1/");
    }
  });
  EXPECT_EQ(seamlessBinding(directory_, kAppId, kGroup), "");
  EXPECT_EQ(bindingOf(), "elsewhere");
  EXPECT_EQ(pendingText(), "a1/");
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SeamlessBindingTest, GoesOnUnboundWhenTheLockDoesNotCome) {
  writePending("a1/");
  std::atomic<bool> release{false};
  std::atomic<bool> holding{false};
  std::thread holder([&] {
    PendingListLock lock(std::chrono::milliseconds(0));
    EXPECT_TRUE(lock.held());
    holding = true;
    // However long the other side's lock tries take on a loaded machine.
    EXPECT_TRUE(vantor::testing::waitFor([&] { return release.load(); }, std::chrono::seconds(60)));
  });
  EXPECT_TRUE(vantor::testing::waitFor([&] { return holding.load(); }))
      << "the list lock was not taken";
  EXPECT_EQ(seamlessBinding(directory_, kAppId, kGroup), "");
  release = true;
  holder.join();
  EXPECT_EQ(clock_.pauses(), std::vector<int64_t>(299, 50));
  EXPECT_EQ(bindingOf(), "");
  EXPECT_EQ(pendingText(), "a1/");
}

TEST_F(SeamlessBindingTest, TwoBindersAtOnceTakeOneEntryEach) {
  // Real time passes at each pause so that neither binder spends its lock
  // tries while the other holds the lock for a moment.
  clock_.sleepRealTimeAtPauses(std::chrono::milliseconds(2));
  struct Case {
    std::string_view secondGroup;
    std::set<std::string> bound;
    std::string left;
  };
  const Case cases[] = {
      {"654321", {"a1", "b2"}, ""},
      // Two binders for one number: it is bound once, the other entry stays.
      {kGroup, {"", "a1"}, "b2/"},
  };
  for (const Case& c : cases) {
    writePending("a1/b2/");
    GroupBindingFile(directory_).unbind(kAppId, kGroup);
    GroupBindingFile(directory_).unbind(kAppId, "654321");
    std::string first, second;
    std::thread one([&] { first = seamlessBinding(directory_, kAppId, kGroup); });
    std::thread two([&] { second = seamlessBinding(directory_, kAppId, c.secondGroup); });
    one.join();
    two.join();
    EXPECT_EQ(std::set<std::string>({first, second}), c.bound);
    EXPECT_EQ(bindingOf(kGroup), first.empty() ? second : first);
    EXPECT_EQ(pendingText(), c.left);
  }
}

}  // namespace
}  // namespace vantor::core::testing
