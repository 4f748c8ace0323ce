#include "services/thread_pool_queue.h"

// <chrono> itself holds a literal that GBK cannot encode; <condition_variable> brings the clocks.
#include <utility>

namespace vantor::services {

void PoolTask::dropUnrun() const {
  if (drop != nullptr) {
    try {
      drop(first, second);
    } catch (...) {
      // A drop routine's failure must not end the worker that drops.
    }
  }
}

void TaskQueue::open() {
  std::lock_guard lock(mutex_);
  open_ = true;
}

bool TaskQueue::post(const PoolTask& task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (!open_) {
      return false;
    }
    try {
      entries_.push_back(task);
    } catch (...) {
      return false;
    }
    wake = waitingTakers_ > 0;
  }
  if (wake) {
    posted_.notify_one();
  }
  return true;
}

bool TaskQueue::postStops(int count) {
  {
    std::lock_guard lock(mutex_);
    if (!open_) {
      return false;
    }
    try {
      entries_.insert(entries_.end(), static_cast<size_t>(count > 0 ? count : 0), PoolTask{});
    } catch (...) {
      return false;
    }
  }
  posted_.notify_all();
  return true;
}

TaskQueue::TakeResult TaskQueue::take(PoolTask& task, uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  if (entries_.empty()) {
    auto ready = [this] { return !entries_.empty() || !open_; };
    ++waitingTakers_;
    bool woke = true;
    if (timeoutMs == UINT32_MAX) {
      posted_.wait(lock, ready);
    } else {
      woke = posted_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    --waitingTakers_;
    if (!woke) {
      return TakeResult::kTimedOut;
    }
    if (entries_.empty()) {
      return TakeResult::kClosed;
    }
  }
  task = entries_.front();
  entries_.pop_front();
  return TakeResult::kTaken;
}

std::deque<PoolTask> TaskQueue::close() {
  std::deque<PoolTask> left;
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    left.swap(entries_);
  }
  posted_.notify_all();
  return left;
}

}  // namespace vantor::services
