// The core clock the core tests install: pauses return at once and are
// recorded, and the local time is one the test chose. The time either stands
// still (the handlers under test see one instant however often they pause) or
// moves on by each pause's length (the waits of the relay road, which compare
// ages against it). A hook may run at each pause, so that a test acts between
// the steps of a wait (a click arriving, a stop requested), and a pause may
// also sleep a little real time, for tests whose threads must interleave.
//
// Thread-safe: every method may be called from any thread; the hook runs on
// the pausing thread, outside the clock's lock.
#ifndef VANTOR_TESTS_CORE_TEST_CLOCK_H_
#define VANTOR_TESTS_CORE_TEST_CLOCK_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/core_clock.h"

namespace vantor::core::testing {

class TestClock final : public CoreClock {
 public:
  enum class Flow { kStandsStill, kAdvancesAtPauses };
  using PauseHook = std::function<void(int64_t milliseconds, size_t pauseNumber)>;

  explicit TestClock(platform::CalendarTime start, Flow flow = Flow::kStandsStill)
      : start_(start), flow_(flow) {}
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  platform::CalendarTime localNow() override { return now(); }

  void pause(int64_t milliseconds) override {
    PauseHook hook;
    size_t number;
    std::chrono::milliseconds realSleep;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (flow_ == Flow::kAdvancesAtPauses)
        elapsedMs_ += milliseconds;
      pauses_.push_back(milliseconds);
      number = pauses_.size();
      hook = hook_;
      realSleep = realSleep_;
    }
    if (realSleep.count() > 0)
      std::this_thread::sleep_for(realSleep);
    if (hook)
      hook(milliseconds, number);
  }

  // The local time the core sees now.
  platform::CalendarTime now() const { return timeAt(elapsedSeconds()); }

  // The local time `secondsFromStart` seconds after the start (same day).
  platform::CalendarTime timeAt(int64_t secondsFromStart) const {
    platform::CalendarTime time = start_;
    int64_t seconds = ((time.hour * 60 + time.minute) * 60 + time.second) + secondsFromStart;
    time.hour = static_cast<int>(seconds / 3600);
    time.minute = static_cast<int>(seconds / 60 % 60);
    time.second = static_cast<int>(seconds % 60);
    return time;
  }
  int64_t elapsedSeconds() const {
    std::lock_guard<std::mutex> hold(lock_);
    return elapsedMs_ / 1000;
  }

  // Runs `hook` after each later pause, with the number of pauses so far.
  void onPause(PauseHook hook) {
    std::lock_guard<std::mutex> hold(lock_);
    hook_ = std::move(hook);
  }
  void sleepRealTimeAtPauses(std::chrono::milliseconds sleep) {
    std::lock_guard<std::mutex> hold(lock_);
    realSleep_ = sleep;
  }

  // The length of every pause so far, oldest first.
  std::vector<int64_t> pauses() const {
    std::lock_guard<std::mutex> hold(lock_);
    return pauses_;
  }
  size_t pauseCount(int64_t milliseconds) const {
    std::lock_guard<std::mutex> hold(lock_);
    size_t count = 0;
    for (int64_t pause : pauses_)
      count += pause == milliseconds ? 1 : 0;
    return count;
  }

 private:
  const platform::CalendarTime start_;
  const Flow flow_;
  mutable std::mutex lock_;
  int64_t elapsedMs_ = 0;
  std::vector<int64_t> pauses_;
  PauseHook hook_;
  std::chrono::milliseconds realSleep_{0};
};

// Installs a clock for the life of the object, and the real one again after.
class ScopedCoreClock {
 public:
  explicit ScopedCoreClock(CoreClock& clock) { setCoreClock(&clock); }
  ~ScopedCoreClock() { setCoreClock(nullptr); }
  ScopedCoreClock(const ScopedCoreClock&) = delete;
  ScopedCoreClock& operator=(const ScopedCoreClock&) = delete;
};

}  // namespace vantor::core::testing

#endif  // VANTOR_TESTS_CORE_TEST_CLOCK_H_
