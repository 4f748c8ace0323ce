/*
 * Starts a thread that first reports its id, then runs the routine and last sets a flag it shares
 * with its handle; status queries read that flag without joining.
 */
#include "services/thread_routines.h"

#include <future>
#include <system_error>

#include "platform/thread_id.h"

namespace vantor::services {

ThreadHandle& ThreadHandle::operator=(ThreadHandle&& other) noexcept {
  if (this != &other) {
    // Assigning over a joinable std::thread would terminate the process, so the old thread is
    // joined or detached first.
    wait();
    thread_ = std::move(other.thread_);
    finished_ = std::move(other.finished_);
  }
  return *this;
}

ThreadHandle::~ThreadHandle() {
  wait();
}

void ThreadHandle::wait() {
  if (thread_.get_id() == std::this_thread::get_id()) {
    // The routine let go of its own handle: it cannot wait for itself.
    thread_.detach();
  } else if (thread_.joinable()) {
    thread_.join();
  }
  finished_.reset();
}

ThreadHandle startThread(ThreadRoutine routine, uintptr_t parameter, uint32_t* threadId) {
  ThreadHandle handle;
  if (routine == nullptr) {
    return handle;
  }
  // Shared ownership lets the thread set the flag even after its handle has detached it and
  // dropped its own reference.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::promise<uint32_t> started;
  std::future<uint32_t> startedId = started.get_future();
  try {
    handle.thread_ =
        std::thread([routine, parameter, finished, started = std::move(started)]() mutable {
          started.set_value(platform::currentThreadId());
          try {
            routine(parameter);
          } catch (...) {
            // Nothing may leave the thread; the routine's own caller logs its failures.
          }
          // Pairs with the acquire in isThreadRunning: a caller that sees kThreadEnded also sees
          // what the routine wrote.
          finished->store(true, std::memory_order_release);
        });
  } catch (const std::system_error&) {
    return handle;
  }
  handle.finished_ = std::move(finished);
  // Blocks until the new thread has reported its id; the routine may already be running when this
  // returns.
  const uint32_t id = startedId.get();
  if (threadId != nullptr) {
    *threadId = id;
  }
  return handle;
}

int isThreadRunning(const ThreadHandle& handle) {
  if (!handle.finished_) {
    return kNoThread;
  }
  return handle.finished_->load(std::memory_order_acquire) ? kThreadEnded : kThreadRunning;
}

}  // namespace vantor::services
