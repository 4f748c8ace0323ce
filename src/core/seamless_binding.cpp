/*
 * Polls the pending list until an entry turns up, then binds the number to it, drops the entry and
 * logs the pair. All polls of one request share a single budget of lock tries, so contention in
 * several polls cannot add up to more than one full wait.
 */
#include "core/seamless_binding.h"

#include <chrono>
#include <memory>

#include "core/core_clock.h"
#include "core/group_binding_file.h"
#include "core/pending_group_list.h"
#include "host/host_adapter.h"
#include "host/host_context.h"

namespace vantor::core {
namespace {

constexpr std::string_view kSeamlessBindingLog = "无感绑定->";

// Takes the pending-list lock, spending tries from `triesLeft`; null when
// they ran out first.
std::unique_ptr<PendingListLock> takeLock(int& triesLeft) {
  while (triesLeft > 0) {
    --triesLeft;
    auto lock = std::make_unique<PendingListLock>(std::chrono::milliseconds(0));
    if (lock->held())
      return lock;
    // The last failed try is not followed by a pause: 300 tries make 299 pauses of 50 ms, 14.95 s.
    if (triesLeft > 0)
      coreClock().pause(kBindingLockPauseMilliseconds);
  }
  return nullptr;
}

}  // namespace

std::string seamlessBinding(std::string_view dataDirectory, std::string_view appId,
                            std::string_view group) {
  const GroupBindingFile bindings(dataDirectory);
  const PendingGroupList pending(dataDirectory);
  int lockTriesLeft = kBindingLockTries;
  for (int attempt = 0; attempt < kBindingTries; ++attempt) {
    std::string openid;
    {
      const std::unique_ptr<PendingListLock> lock = takeLock(lockTriesLeft);
      if (lock == nullptr)
        return std::string();
      if (!bindings.lookup(appId, group).empty())
        return std::string();
      if (!pending.isEmpty(*lock)) {
        openid = pending.newest(*lock);
        // The binding is written before the entry is removed, so a failed write leaves the openid
        // pending for a later request.
        if (!bindings.bind(appId, group, openid))
          return std::string();
        pending.remove(*lock, openid);
      }
    }
    if (!openid.empty()) {
      std::string line = std::string(kSeamlessBindingLog) + std::string(group) + "->" + openid;
      host::hostLog(host::hostContext().currentRobotKey(), line);
      return openid;
    }
    coreClock().pause(kBindingTryPauseMilliseconds);
  }
  return std::string();
}

}  // namespace vantor::core
