#include "services/thread_pool_queue.h"

#include <chrono>
#include <thread>
#include <utility>

namespace vantor::services {
namespace {

// About a few microseconds of looking before a worker sleeps.
constexpr int kSpinsBeforeSleep = 1000;

void relaxCpu() {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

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
    length_.store(entries_.size(), std::memory_order_relaxed);
    // A spinning worker will take it; the one after it is woken in turn.
    wake = waitingTakers_ > 0 && spinningTakers_.load() == 0;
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
    length_.store(entries_.size(), std::memory_order_relaxed);
  }
  posted_.notify_all();
  return true;
}

TaskQueue::TakeResult TaskQueue::take(PoolTask& task, uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  // One worker at a time looks a little longer before it sleeps: under a
  // stream of posts that saves a sleep and a wake per task.
  if (entries_.empty() && open_) {
    const bool spins = spinningTakers_.fetch_add(1) == 0;
    if (spins) {
      lock.unlock();
      for (int spin = 0; spin < kSpinsBeforeSleep && length_.load(std::memory_order_relaxed) == 0;
           ++spin) {
        relaxCpu();
      }
    }
    // Given up before the lock is taken again, so that a post made meanwhile
    // either is seen below or sees no spinner and wakes a sleeper.
    spinningTakers_.fetch_sub(1);
    if (spins) {
      lock.lock();
    }
  }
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
  length_.store(entries_.size(), std::memory_order_relaxed);
  // A post that left the waking to a spinner may have queued more behind this
  // entry: pass the wake on.
  const bool wakeAnother = !entries_.empty() && waitingTakers_ > 0;
  lock.unlock();
  if (wakeAnother) {
    posted_.notify_one();
  }
  return TakeResult::kTaken;
}

std::deque<PoolTask> TaskQueue::close() {
  std::deque<PoolTask> left;
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    left.swap(entries_);
    length_.store(0, std::memory_order_relaxed);
  }
  posted_.notify_all();
  return left;
}

}  // namespace vantor::services
