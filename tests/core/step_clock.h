// A core clock for tests: a fixed local time, and pauses that return at once
// after telling the test, which may act between cycles (stop the loop, drop
// the link).
#ifndef VANTOR_TESTS_CORE_STEP_CLOCK_H_
#define VANTOR_TESTS_CORE_STEP_CLOCK_H_

#include <functional>
#include <mutex>
#include <vector>

#include "core/core_clock.h"

namespace vantor::core::testing {

class StepClock final : public CoreClock {
 public:
  StepClock() { setCoreClock(this); }
  ~StepClock() override { setCoreClock(nullptr); }
  StepClock(const StepClock&) = delete;
  StepClock& operator=(const StepClock&) = delete;

  platform::CalendarTime localNow() override { return now; }
  void pause(int64_t milliseconds) override { record(milliseconds); }
  void pauseUnlessWoken(platform::EventHandle /*wake*/, int64_t milliseconds) override {
    record(milliseconds);
  }

  std::vector<int64_t> pauses() const {
    std::lock_guard<std::mutex> hold(lock_);
    return pauses_;
  }

  platform::CalendarTime now{2025, 6, 8, 14, 5, 3, 0};
  // Called after each pause with the number of pauses so far.
  std::function<void(size_t)> onPause;

 private:
  void record(int64_t milliseconds) {
    size_t count;
    {
      std::lock_guard<std::mutex> hold(lock_);
      pauses_.push_back(milliseconds);
      count = pauses_.size();
    }
    if (onPause) {
      onPause(count);
    }
  }

  mutable std::mutex lock_;
  std::vector<int64_t> pauses_;
};

}  // namespace vantor::core::testing

#endif  // VANTOR_TESTS_CORE_STEP_CLOCK_H_
