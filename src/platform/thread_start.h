// StartedThread: a system thread started with a chosen stack reservation.
//
// The reservation is the address space set aside for the thread's stack, which
// matters in a 32-bit process where every thread's stack takes its share of
// 2 GB; 0 takes the system default. The POSIX backend rounds a non-zero
// reservation up to a whole page and to at least PTHREAD_STACK_MIN, the
// smallest stack the C library accepts; glibc may still give the thread the
// larger cached stack of an ended one. The Windows backend passes it as a
// reservation (STACK_SIZE_PARAM_IS_A_RESERVATION); the system rounds it up to
// its allocation granularity, and Wine reserves at least 1 MB.
//
// The routine runs once, on the new thread. An exception that it lets escape
// ends the routine there and goes no further. Destroying an object that holds
// a thread, or moving another one onto it, joins the thread first, except on
// that thread itself, where the thread is detached instead (it cannot wait for
// itself). A detached thread runs to its end on its own and frees its system
// resources then.
//
// Thread-safety: one object is used by one thread at a time; the routine runs
// concurrently with its owner. Never throws.
#ifndef VANTOR_PLATFORM_THREAD_START_H_
#define VANTOR_PLATFORM_THREAD_START_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace vantor::platform {

class StartedThread {
 public:
  StartedThread() noexcept = default;  // holds no thread
  ~StartedThread();

  StartedThread(const StartedThread&) = delete;
  StartedThread& operator=(const StartedThread&) = delete;
  StartedThread(StartedThread&& other) noexcept;
  StartedThread& operator=(StartedThread&& other) noexcept;

  // Starts `routine` (anything a std::function<void()> holds) on a new thread
  // with a stack of `stackReservation` bytes (0: the system default). Returns
  // false, holding no thread, when the routine is empty or cannot be stored,
  // the thread cannot be made, or a thread is already held.
  template <typename Routine>
  bool start(size_t stackReservation, Routine&& routine) noexcept {
    try {
      return startFunction(stackReservation, std::function<void()>(std::forward<Routine>(routine)));
    } catch (...) {
      return false;  // no memory to store the routine
    }
  }

  // True while a thread is held (running or ended, not yet joined).
  bool joinable() const noexcept { return held_; }

  // Waits until the routine has returned and lets go of the thread; on the
  // held thread itself it detaches instead. Does nothing without a thread.
  void join() noexcept;

  // Lets go of the thread if its routine has returned, without waiting.
  // Returns whether no thread is held afterwards.
  bool tryJoin() noexcept;

  // Lets go of the thread without waiting for it.
  void detach() noexcept;

 private:
  // The backend's halves: start a thread, wait for one (or, on itself, let
  // it go), let one go if it has ended, let one go.
  bool startFunction(size_t stackReservation, std::function<void()> routine) noexcept;
  static void joinNative(uintptr_t native) noexcept;
  static bool tryJoinNative(uintptr_t native) noexcept;
  static void detachNative(uintptr_t native) noexcept;

  // The backend's thread handle, valid while `held_`.
  uintptr_t native_ = 0;
  bool held_ = false;
};

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_THREAD_START_H_
