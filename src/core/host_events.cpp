#include "core/host_events.h"

#include "core/core_clock.h"
#include "core/group_binding_file.h"
#include "core/pending_group_list.h"
#include "core/plugin_config.h"
#include "core/program_globals.h"
#include "core/reply_window_record.h"
#include "host/host_adapter.h"

namespace vantor::core {
namespace {

// The event kinds the hosts send; compared byte for byte.
constexpr std::string_view kInteractionCreate = "INTERACTION_CREATE";
constexpr std::string_view kGroupAddRobot = "GROUP_ADD_ROBOT";

// A click in a bound group ends its wait for a binding; a click in an unbound
// group (again) asks for one. A click without a group has no list entry to
// keep: an empty openid would match every entry.
void keepPendingList(std::string_view groupOpenid) {
  if (groupOpenid.empty()) {
    return;
  }
  // A list held by someone else past the bounded wait is left alone: taking
  // it over would let two editors overwrite each other's entries.
  const PendingListLock lock;
  if (!lock.held()) {
    return;
  }
  const std::string directory = dataDirectory();
  const GroupBindingFile bindings(directory);
  const PendingGroupList pending(directory);
  if (bindings.mentions(groupOpenid) && pending.isPending(lock, groupOpenid)) {
    pending.remove(lock, groupOpenid);
  }
  if (!bindings.mentions(groupOpenid)) {
    pending.add(lock, groupOpenid);
  }
}

void sendConfiguredButton(std::string_view robotKey, std::string_view groupOpenid) {
  const std::string buttonId = PluginConfig(dataDirectory()).buttonId(host::getAppId(robotKey));
  if (!buttonId.empty()) {
    host::sendButtonMessage(robotKey, groupOpenid, buttonId);
  }
}

}  // namespace

void recordInteraction(std::string_view robotKey, std::string_view groupOpenid) {
  if (groupOpenid.empty()) {
    return;
  }
  const ReplyWindowRecord record(dataDirectory(), host::getAppId(robotKey));
  record.record(groupOpenid, robotKey, coreClock().localNow());
}

int handleHostEvent(host::HostKind host, std::string_view robotKey, std::string_view groupOpenid,
                    std::string_view eventKind) {
  host::hostContext().setCurrentRobotKey(robotKey);
  if (eventKind == kInteractionCreate) {
    keepPendingList(groupOpenid);
    recordInteraction(robotKey, groupOpenid);
  } else if (eventKind == kGroupAddRobot) {
    sendConfiguredButton(robotKey, groupOpenid);
    if (host == host::HostKind::kCz) {
      recordInteraction(robotKey, groupOpenid);
    }
  }
  return 0;
}

}  // namespace vantor::core
