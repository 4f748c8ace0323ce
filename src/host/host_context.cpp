#include "host/host_context.h"

#include <utility>

#include "host/host_call_channel.h"
#include "host/robot_key.h"

namespace vantor::host {

std::string HostContext::currentRobotKey() const {
  std::lock_guard<std::mutex> hold(robotKeyLock_);
  return currentRobotKey_;
}

void HostContext::setCurrentRobotKey(std::string_view robotKey) {
  std::string replacement(robotKey);
  {
    std::lock_guard<std::mutex> hold(robotKeyLock_);
    currentRobotKey_.swap(replacement);
  }
  // The old text is released here, outside the lock.
}

void HostContext::trustRoutineOf(std::string_view robotKey) {
  const RobotKey key(robotKey);
  trustRoutineAddress(parseRoutineAddress(key.api()));
}

void HostContext::trustRoutineAddress(uintptr_t address) {
  if (address == 0)
    return;
  std::lock_guard<std::mutex> hold(routinesLock_);
  trustedRoutines_.insert(address);
}

bool HostContext::isTrustedRoutine(uintptr_t address) const {
  std::lock_guard<std::mutex> hold(routinesLock_);
  return trustedRoutines_.count(address) != 0;
}

HostContext& hostContext() {
  // Never destroyed: the plugin's threads may still log while static
  // destructors run at process exit (a host that unloads without a disable).
  static HostContext* const context = new HostContext();
  return *context;
}

}  // namespace vantor::host
