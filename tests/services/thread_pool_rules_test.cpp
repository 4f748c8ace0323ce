/*
 * The arithmetic behind the pool is checked without starting a thread. Requested limits are
 * settled into usable ones, a growth test decides whether another worker is wanted, and two counts
 * report the remaining capacity. Tables list the arguments beside the expected result, with values
 * placed on both sides of each bound.
 */
#include "services/thread_pool_rules.h"

#include <gtest/gtest.h>

namespace vantor::services {
namespace {

// Arguments in the order of settlePoolLimits, followed by the four settled values in the order of
// PoolLimits.
struct LimitsCase {
  int minThreads, maxThreads, idleTimeoutMs;
  size_t stackSize;
  int ceiling;
  PoolLimits expected;
};

TEST(ThreadPoolRules, SettlesStartArguments) {
  // The minimum is raised to at least 1 and the maximum to at least the minimum, then the ceiling
  // caps both. Time-outs below 100 become 100. A stack size of 0 stays 0; others are rounded down
  // to a multiple of 4096 but not below 8192, so 15000 becomes 12288.
  const LimitsCase cases[] = {
      // The defaults of a start without arguments.
      {kDefaultMinThreads, 0, kDefaultIdleTimeoutMs, 0, 256, {5, 5, 10000, 0}},
      {0, 0, 10000, 0, 256, {1, 1, 10000, 0}},
      {-3, 2, 10000, 0, 256, {1, 2, 10000, 0}},
      {10, 4, 10000, 0, 256, {10, 10, 10000, 0}},
      {10, 20, 10000, 0, 256, {10, 20, 10000, 0}},
      {5, 5, 50, 0, 256, {5, 5, 100, 0}},
      {5, 5, 100, 0, 256, {5, 5, 100, 0}},
      {5, 5, -1, 0, 256, {5, 5, 100, 0}},
      {5, 5, 10000, 1, 256, {5, 5, 10000, 8192}},
      {5, 5, 10000, 5000, 256, {5, 5, 10000, 8192}},
      {5, 5, 10000, 8192, 256, {5, 5, 10000, 8192}},
      {5, 5, 10000, 15000, 256, {5, 5, 10000, 12288}},
      {5, 5, 10000, 20000, 256, {5, 5, 10000, 16384}},
      // The ceiling bounds both limits.
      {10, 1000, 10000, 0, 256, {10, 256, 10000, 0}},
      {300, 0, 10000, 0, 256, {256, 256, 10000, 0}},
      {3, 8, 10000, 0, 0, {1, 1, 10000, 0}},
  };
  for (const LimitsCase& c : cases) {
    const PoolLimits got =
        settlePoolLimits(c.minThreads, c.maxThreads, c.idleTimeoutMs, c.stackSize, c.ceiling);
    SCOPED_TRACE(testing::Message() << c.minThreads << "/" << c.maxThreads << "/" << c.idleTimeoutMs
                                    << "/" << c.stackSize << "/" << c.ceiling);
    EXPECT_EQ(got.minThreads, c.expected.minThreads);
    EXPECT_EQ(got.maxThreads, c.expected.maxThreads);
    EXPECT_EQ(got.idleTimeoutMs, c.expected.idleTimeoutMs);
    EXPECT_EQ(got.stackSize, c.expected.stackSize);
  }
}

TEST(ThreadPoolRules, SettlesLaterStackSizeToWholeUnits) {
  // A later stack size uses steps of 8192 instead: 30000 becomes 24576, and small values rise to
  // one step.
  const std::pair<size_t, size_t> cases[] = {
      {0, 0}, {1, 8192}, {8191, 8192}, {15000, 8192}, {16384, 16384}, {30000, 24576},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(settleLaterStackSize(given), expected) << given;
  }
}

TEST(ThreadPoolRules, SettlesNewMaximumBetweenMinimumAndCeiling) {
  struct Case {
    int requested, minThreads, ceiling, expected;
  };
  // If minimum and ceiling conflict, the minimum wins: 1000 with minimum 300 and ceiling 256 gives
  // 300.
  const Case cases[] = {
      {3, 10, 256, 10},    {10, 10, 256, 10},   {21, 10, 256, 21},
      {256, 10, 256, 256}, {257, 10, 256, 256}, {1000, 300, 256, 300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settleMaxThreads(c.requested, c.minThreads, c.ceiling), c.expected) << c.requested;
  }
}

TEST(ThreadPoolRules, GrowthTestWantsWorkersOnlyBelowMaximumWhenOutnumbered) {
  struct Case {
    int live, max, busy, queued;
    bool expected;
  };
  // Busy plus queued must exceed the live workers. With 10 live and 8 busy, 2 queued tasks are
  // still covered but 3 are not; at the maximum the answer is no, whatever is queued.
  const Case cases[] = {
      {10, 20, 10, 3, true},  {10, 20, 8, 2, false}, {10, 20, 8, 3, true},
      {20, 20, 20, 5, false}, {19, 20, 19, 1, true}, {5, 5, 0, 100, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(growthWanted(c.live, c.max, c.busy, c.queued), c.expected)
        << c.live << "/" << c.max << "/" << c.busy << "/" << c.queued;
  }
}

TEST(ThreadPoolRules, CapacityCountsNeverGoBelowZero) {
  // Both subtract the last two arguments from the first: 10 - 3 - 2 leaves 5, while 10 - 8 - 5
  // would be negative and gives 0.
  EXPECT_EQ(freeThreadCount(10, 8, 5), 0);
  EXPECT_EQ(freeThreadCount(10, 3, 2), 5);
  EXPECT_EQ(spareCapacityCount(20, 8, 5), 7);
  EXPECT_EQ(spareCapacityCount(20, 15, 9), 0);
}

}  // namespace
}  // namespace vantor::services
