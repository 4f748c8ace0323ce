// The arithmetic of the thread pool: how its arguments are settled, when it
// wants another worker, and what its capacity getters count.
//
// Pure functions of their arguments; thread-safe.
#ifndef VANTOR_SERVICES_THREAD_POOL_RULES_H_
#define VANTOR_SERVICES_THREAD_POOL_RULES_H_

#include <cstddef>

namespace vantor::services {

inline constexpr int kDefaultMinThreads = 5;
inline constexpr int kDefaultIdleTimeoutMs = 10000;
inline constexpr int kShortestIdleTimeoutMs = 100;
inline constexpr size_t kSmallestStackSize = 8192;
// Every worker reserves its stack in the host's 2 GB address space, and the
// relay link raises the maximum for outside traffic; no pool grows past this
// unless its ceiling is set otherwise.
inline constexpr int kDefaultThreadCeiling = 256;

struct PoolLimits {
  int minThreads = 0;
  int maxThreads = 0;
  int idleTimeoutMs = 0;
  size_t stackSize = 0;
};

// Settles the arguments of a pool start: a minimum below 1 becomes 1, a
// maximum below the minimum becomes the minimum, both stay at or below
// `threadCeiling`; the idle time-out and the stack size as the functions below.
PoolLimits settlePoolLimits(int minThreads, int maxThreads, int idleTimeoutMs, size_t stackSize,
                            int threadCeiling);

// An idle time-out below 100 ms becomes 100 ms.
int settleIdleTimeout(int idleTimeoutMs);

// Stack size at start: 0 stays 0 (the system default), below 8192 becomes 8192,
// larger values round down to a multiple of 4096.
size_t settleStartStackSize(size_t stackSize);

// Stack size set on a running pool: as at start, but larger values round
// down to a multiple of 8192. The two roundings differ and stay so: callers
// have always seen these results (15000 gives 12288 at start, 8192 later),
// and both are multiples of the 4096-byte page, so either is a whole
// reservation.
size_t settleLaterStackSize(size_t stackSize);

// A new maximum: below `minThreads` it is `minThreads`, above `threadCeiling`
// it is `threadCeiling`.
int settleMaxThreads(int requested, int minThreads, int threadCeiling);

// The growth test: fewer workers than the maximum, and more tasks running or
// waiting than workers.
bool growthWanted(int liveThreads, int maxThreads, int busyThreads, int queuedTasks);

// Workers that would still be idle once every queued task had one; 0 at least.
int freeThreadCount(int liveThreads, int busyThreads, int queuedTasks);

// Workers the pool could still add for new tasks up to its maximum; 0 at least.
int spareCapacityCount(int maxThreads, int busyThreads, int queuedTasks);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_THREAD_POOL_RULES_H_
