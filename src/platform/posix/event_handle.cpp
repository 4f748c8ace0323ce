#include "platform/event_handle.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace vantor::platform {
namespace {

// One event. Objects are recycled, never freed, so that a stale handle or a
// waiter that outlives the last close never touches freed memory (Windows
// keeps an object alive while a thread waits on it for the same reason).
struct EventState {
  std::mutex mutex;
  std::condition_variable changed;
  // Written under `mutex`; read without it by the fast paths.
  std::atomic<bool> signalled{false};
  bool manualReset = false;
  int waiters = 0;
  // A manual-reset pulse releases every thread waiting at that moment.
  uint64_t pulseGeneration = 0;
  // An auto-reset pulse releases one of the threads waiting at that moment.
  int pulseReleases = 0;
  // Guarded by the registry's mutex.
  int handles = 0;
  bool recycled = false;
  std::string name;
};

class EventRegistry {
 public:
  static EventRegistry& instance() {
    // Never destroyed: threads may still use events while the process exits.
    static EventRegistry* registry = new EventRegistry;
    return *registry;
  }

  EventState* create(bool manualReset, bool signalled, const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!name.empty()) {
      auto found = named_.find(name);
      if (found != named_.end()) {
        ++found->second->handles;
        return found->second;
      }
    }
    EventState* state = takeFreeState();
    if (state == nullptr) {
      return nullptr;
    }
    {
      std::lock_guard stateLock(state->mutex);
      state->manualReset = manualReset;
      state->signalled.store(signalled, std::memory_order_release);
      state->pulseGeneration = 0;
      state->pulseReleases = 0;
    }
    state->handles = 1;
    state->recycled = false;
    state->name = name;
    if (!name.empty()) {
      named_.emplace(name, state);
    }
    return state;
  }

  EventState* open(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto found = named_.find(name);
    if (name.empty() || found == named_.end()) {
      return nullptr;
    }
    ++found->second->handles;
    return found->second;
  }

  bool close(EventState* state) {
    std::lock_guard lock(mutex_);
    if (state->handles <= 0) {
      return false;
    }
    if (--state->handles == 0) {
      if (!state->name.empty()) {
        named_.erase(state->name);
        state->name.clear();
      }
      recycleIfUnusedLocked(state);
    }
    return true;
  }

  // Called by a waiter that leaves an event which may have lost its last handle.
  void recycleIfUnused(EventState* state) {
    std::lock_guard lock(mutex_);
    recycleIfUnusedLocked(state);
  }

 private:
  EventState* takeFreeState() {
    if (!free_.empty()) {
      EventState* state = free_.back();
      free_.pop_back();
      return state;
    }
    auto* state = new (std::nothrow) EventState;
    if (state != nullptr) {
      all_.emplace_back(state);
    }
    return state;
  }

  void recycleIfUnusedLocked(EventState* state) {
    if (state->handles != 0 || state->recycled) {
      return;
    }
    std::lock_guard stateLock(state->mutex);
    if (state->waiters == 0) {
      state->recycled = true;
      free_.push_back(state);
    }
  }

  std::mutex mutex_;
  std::map<std::string, EventState*> named_;
  std::vector<EventState*> free_;
  std::vector<std::unique_ptr<EventState>> all_;
};

EventState* stateOf(EventHandle event) {
  return reinterpret_cast<EventState*>(event);
}

}  // namespace

EventHandle createEventHandle(bool manualReset, bool initiallySignalled, const std::string& name,
                              const void* /*securityAttributes*/) noexcept {
  try {
    return reinterpret_cast<EventHandle>(
        EventRegistry::instance().create(manualReset, initiallySignalled, name));
  } catch (...) {
    return 0;
  }
}

EventHandle openEventHandle(const std::string& name, bool /*inheritHandle*/,
                            uint32_t /*access*/) noexcept {
  try {
    return reinterpret_cast<EventHandle>(EventRegistry::instance().open(name));
  } catch (...) {
    return 0;
  }
}

bool closeEventHandle(EventHandle event) noexcept {
  return event != 0 && EventRegistry::instance().close(stateOf(event));
}

bool setEventHandle(EventHandle event) noexcept {
  if (event == 0) {
    return false;
  }
  EventState* state = stateOf(event);
  // Setting a signalled event changes nothing; the pool sets its task-done
  // event after every task, mostly with nobody waiting.
  if (state->signalled.load(std::memory_order_acquire)) {
    return true;
  }
  std::lock_guard lock(state->mutex);
  state->signalled.store(true, std::memory_order_release);
  if (state->waiters > 0) {
    if (state->manualReset) {
      state->changed.notify_all();
    } else {
      state->changed.notify_one();
    }
  }
  return true;
}

bool resetEventHandle(EventHandle event) noexcept {
  if (event == 0) {
    return false;
  }
  EventState* state = stateOf(event);
  std::lock_guard lock(state->mutex);
  state->signalled.store(false, std::memory_order_release);
  return true;
}

bool pulseEventHandle(EventHandle event) noexcept {
  if (event == 0) {
    return false;
  }
  EventState* state = stateOf(event);
  std::lock_guard lock(state->mutex);
  state->signalled.store(false, std::memory_order_release);
  if (state->waiters > 0) {
    if (state->manualReset) {
      ++state->pulseGeneration;
      state->changed.notify_all();
    } else {
      state->pulseReleases = 1;
      state->changed.notify_one();
    }
  }
  return true;
}

WaitResult waitEventHandle(EventHandle event, uint32_t timeoutMs,
                           bool /*serviceMessages*/) noexcept {
  if (event == 0) {
    return WaitResult::kFailed;
  }
  EventState* state = stateOf(event);
  if (state->manualReset && state->signalled.load(std::memory_order_acquire)) {
    return WaitResult::kSignalled;
  }
  bool lastWaiterOut = false;
  WaitResult result = WaitResult::kTimedOut;
  {
    std::unique_lock lock(state->mutex);
    ++state->waiters;
    const uint64_t generation = state->pulseGeneration;
    auto released = [&] {
      return state->signalled.load(std::memory_order_relaxed) ||
             state->pulseGeneration != generation || state->pulseReleases > 0;
    };
    bool woke = true;
    if (timeoutMs == kInfiniteWait) {
      state->changed.wait(lock, released);
    } else {
      woke = state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), released);
    }
    if (woke) {
      result = WaitResult::kSignalled;
      if (state->signalled.load(std::memory_order_relaxed)) {
        if (!state->manualReset) {
          state->signalled.store(false, std::memory_order_release);
        }
      } else if (state->pulseGeneration == generation) {
        --state->pulseReleases;
      }
    }
    if (--state->waiters == 0) {
      // A pulse releases only threads that were waiting when it came.
      state->pulseReleases = 0;
      lastWaiterOut = true;
    }
  }
  if (lastWaiterOut) {
    EventRegistry::instance().recycleIfUnused(state);
  }
  return result;
}

bool isGuiThread() noexcept {
  return false;
}

}  // namespace vantor::platform
