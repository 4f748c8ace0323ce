#include "platform/thread_start.h"

#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace vantor::platform {
namespace {

static_assert(sizeof(pthread_t) <= sizeof(uintptr_t), "a pthread_t is kept in a uintptr_t");

uintptr_t toNative(pthread_t thread) {
  uintptr_t native = 0;
  std::memcpy(&native, &thread, sizeof thread);
  return native;
}

pthread_t fromNative(uintptr_t native) {
  pthread_t thread{};
  std::memcpy(&thread, &native, sizeof thread);
  return thread;
}

// The C library refuses stacks below its minimum, which newer ones only know
// at run time; 0 when the size cannot be represented.
size_t nativeStackSize(size_t reservation) {
  const long queriedMinimum = ::sysconf(_SC_THREAD_STACK_MIN);
  const long queriedPage = ::sysconf(_SC_PAGESIZE);
  const size_t minimum =
      queriedMinimum > 0 ? static_cast<size_t>(queriedMinimum) : PTHREAD_STACK_MIN;
  const size_t page = queriedPage > 0 ? static_cast<size_t>(queriedPage) : 4096;
  const size_t size = std::max(reservation, minimum);
  if (size > std::numeric_limits<size_t>::max() - (page - 1)) {
    return 0;
  }
  return (size + page - 1) / page * page;
}

// glibc carves each thread's static TLS block out of its stack, so in a
// program with much thread-local data it refuses a small stack (EINVAL). The
// reservation is a lower bound, so such a thread gets the next larger stack
// that fits, up to this size.
constexpr size_t kLargestGrownStack = size_t{64} << 20;

using Routine = std::function<void()>;

void* runHandedRoutine(void* routine) {
  const std::unique_ptr<Routine> owned(static_cast<Routine*>(routine));
  try {
    (*owned)();
  } catch (...) {
    // Nothing may cross the thread's boundary.
  }
  return nullptr;
}

class ThreadAttributes {
 public:
  ThreadAttributes() { initialised_ = ::pthread_attr_init(&attributes_) == 0; }
  ~ThreadAttributes() {
    if (initialised_) {
      ::pthread_attr_destroy(&attributes_);
    }
  }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;

  // Returns whether the attributes are ready for a thread of that stack.
  bool reserve(size_t reservation) {
    if (!initialised_ || reservation == 0) {
      return initialised_;
    }
    stackSize_ = nativeStackSize(reservation);
    return stackSize_ != 0 && ::pthread_attr_setstacksize(&attributes_, stackSize_) == 0;
  }

  // Doubles a chosen stack size, up to kLargestGrownStack. Returns false when
  // no size was chosen or it cannot grow.
  bool enlarge() {
    if (stackSize_ == 0 || stackSize_ >= kLargestGrownStack) {
      return false;
    }
    stackSize_ *= 2;
    return ::pthread_attr_setstacksize(&attributes_, stackSize_) == 0;
  }
  const pthread_attr_t* get() const { return &attributes_; }

 private:
  pthread_attr_t attributes_;
  bool initialised_ = false;
  size_t stackSize_ = 0;  // 0: the system default
};

}  // namespace

bool StartedThread::startFunction(size_t stackReservation, std::function<void()> routine) noexcept {
  if (held_ || !routine) {
    return false;
  }
  ThreadAttributes attributes;
  if (!attributes.reserve(stackReservation)) {
    return false;
  }
  std::unique_ptr<Routine> handed(new (std::nothrow) Routine(std::move(routine)));
  if (!handed) {
    return false;
  }
  pthread_t thread{};
  int created = 0;
  while ((created = ::pthread_create(&thread, attributes.get(), runHandedRoutine, handed.get())) ==
             EINVAL &&
         attributes.enlarge()) {
  }
  if (created != 0) {
    return false;
  }
  handed.release();  // the thread deletes it
  native_ = toNative(thread);
  held_ = true;
  return true;
}

void StartedThread::joinNative(uintptr_t native) noexcept {
  const pthread_t thread = fromNative(native);
  if (::pthread_equal(thread, ::pthread_self())) {
    ::pthread_detach(thread);
  } else {
    ::pthread_join(thread, nullptr);
  }
}

bool StartedThread::tryJoinNative(uintptr_t native) noexcept {
  return ::pthread_tryjoin_np(fromNative(native), nullptr) == 0;
}

void StartedThread::detachNative(uintptr_t native) noexcept {
  ::pthread_detach(fromNative(native));
}

}  // namespace vantor::platform
