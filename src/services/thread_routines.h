// Starting a long-running thread and asking whether it still runs.
//
// A ThreadHandle owns one started thread. Nothing waits for the thread while it
// runs; destroying or replacing the handle waits for the routine to end, so the
// owner must first make the routine return (the heartbeat's stop flag). An
// exception thrown by the routine ends the thread there and goes no further.
//
// Thread-safe: isThreadRunning may be asked from any thread while the owner
// holds the handle; one handle is moved or destroyed by one thread at a time.
#ifndef VANTOR_SERVICES_THREAD_ROUTINES_H_
#define VANTOR_SERVICES_THREAD_ROUTINES_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace vantor::services {

using ThreadRoutine = void (*)(uintptr_t parameter);

class ThreadHandle {
 public:
  ThreadHandle() = default;  // no thread, as when starting failed
  ThreadHandle(const ThreadHandle&) = delete;
  ThreadHandle& operator=(const ThreadHandle&) = delete;
  ThreadHandle(ThreadHandle&& other) noexcept = default;
  ThreadHandle& operator=(ThreadHandle&& other) noexcept;
  ~ThreadHandle();

  // True when the handle holds a thread (running or ended).
  explicit operator bool() const { return thread_.joinable(); }

  // Waits until the routine has returned and empties the handle. On the
  // handle's own thread it empties the handle without waiting.
  void wait();

 private:
  friend ThreadHandle startThread(ThreadRoutine, uintptr_t, uint32_t*);
  friend int isThreadRunning(const ThreadHandle&);

  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> finished_;
};

// Starts a thread on `routine`(`parameter`) with the default stack size; it runs
// at once. Stores the thread's system id in `threadId` when given. Returns an
// empty handle when the thread cannot be created.
ThreadHandle startThread(ThreadRoutine routine, uintptr_t parameter = 0,
                         uint32_t* threadId = nullptr);

// isThreadRunning's answers by name.
inline constexpr int kThreadRunning = 1;
inline constexpr int kThreadEnded = 0;
inline constexpr int kNoThread = -1;

// Returns kThreadRunning (1) while the thread runs, kThreadEnded (0) once its
// routine has returned, kNoThread (-1) for an empty handle. Never blocks.
int isThreadRunning(const ThreadHandle& handle);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_THREAD_ROUTINES_H_
