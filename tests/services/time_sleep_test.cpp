/*
 * Checks how a duration and its unit become milliseconds, by table and without sleeping, and then
 * that real pumping waits last long enough or, for a negative duration, end promptly.
 */
#include "services/time_sleep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/message_pump.h"

namespace vantor::services {
namespace {

TEST(SleepPumpingTest, DurationsScaleAndClamp) {
  struct Case {
    int64_t duration;
    SleepUnit unit;
    int64_t milliseconds;
  };
  // Negative durations give 0 and overlong ones the platform's maximum: INT64_MAX / 1000 hours
  // times 3600000 would not even fit in 64 bits. Unit 9 counts as milliseconds.
  const Case cases[] = {
      {250, SleepUnit::kMilliseconds, 250},
      {2, SleepUnit::kSeconds, 2000},
      {3, SleepUnit::kMinutes, 180000},
      {1, SleepUnit::kHours, 3600000},
      {0, SleepUnit::kSeconds, 0},
      {-5, SleepUnit::kHours, 0},
      {INT64_MIN, SleepUnit::kMilliseconds, 0},
      {INT64_MAX, SleepUnit::kMilliseconds, platform::kMaxDelayMilliseconds},
      {INT64_MAX / 1000, SleepUnit::kHours, platform::kMaxDelayMilliseconds},
      {7, static_cast<SleepUnit>(9), 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sleepMilliseconds(c.duration, c.unit), c.milliseconds) << c.duration;
  }
}

TEST(SleepPumpingTest, WaitsAtLeastTheDuration) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(sleepPumping(30));
  // The bound is 5 ms below the requested 30, so a slightly early wake-up still passes.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}

TEST(SleepPumpingTest, NegativeDurationReturnsAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(sleepPumping(-1, SleepUnit::kHours));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace vantor::services
