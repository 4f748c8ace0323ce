/*
 * Turns requested pool settings into usable limits, and worker and task counts into growth and
 * capacity answers. Nothing is stored, so the answers agree with each other only when the caller
 * passes counts from the same moment.
 */
#include "services/thread_pool_rules.h"

#include <algorithm>

namespace vantor::services {
namespace {

size_t settleStackSize(size_t stackSize, size_t granule) {
  if (stackSize == 0) {
    return 0;
  }
  // Tested before rounding, which would otherwise turn 5000 into 0, the value for the default
  // size.
  if (stackSize < kSmallestStackSize) {
    return kSmallestStackSize;
  }
  return stackSize / granule * granule;
}

}  // namespace

PoolLimits settlePoolLimits(int minThreads, int maxThreads, int idleTimeoutMs, size_t stackSize,
                            int threadCeiling) {
  PoolLimits limits;
  const int ceiling = std::max(threadCeiling, 1);
  // Settled first because it is the lower bound for the maximum: 8 and 4 under a ceiling of 6 both
  // become 6.
  limits.minThreads = std::clamp(minThreads, 1, ceiling);
  limits.maxThreads = std::clamp(maxThreads, limits.minThreads, ceiling);
  limits.idleTimeoutMs = settleIdleTimeout(idleTimeoutMs);
  limits.stackSize = settleStartStackSize(stackSize);
  return limits;
}

int settleIdleTimeout(int idleTimeoutMs) {
  return std::max(idleTimeoutMs, kShortestIdleTimeoutMs);
}

size_t settleStartStackSize(size_t stackSize) {
  return settleStackSize(stackSize, 4096);
}

size_t settleLaterStackSize(size_t stackSize) {
  return settleStackSize(stackSize, 8192);
}

int settleMaxThreads(int requested, int minThreads, int threadCeiling) {
  if (requested < minThreads) {
    return minThreads;
  }
  return std::min(requested, std::max(threadCeiling, minThreads));
}

bool growthWanted(int liveThreads, int maxThreads, int busyThreads, int queuedTasks) {
  // Four workers with three busy and one task queued do not grow; a second queued task makes 5 >
  // 4.
  return liveThreads < maxThreads && busyThreads + queuedTasks > liveThreads;
}

int freeThreadCount(int liveThreads, int busyThreads, int queuedTasks) {
  return std::max(liveThreads - busyThreads - queuedTasks, 0);
}

int spareCapacityCount(int maxThreads, int busyThreads, int queuedTasks) {
  return std::max(maxThreads - busyThreads - queuedTasks, 0);
}

}  // namespace vantor::services
