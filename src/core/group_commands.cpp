#include "core/group_commands.h"

#include "core/group_binding_file.h"
#include "core/host_events.h"
#include "core/plugin_config.h"
#include "core/program_globals.h"
#include "core/reply_window_record.h"
#include "host/bee_host_api.h"
#include "host/cz_host_api.h"
#include "host/host_adapter.h"

namespace vantor::core {
namespace {

// The commands, compared byte for byte; 记录 is a prefix, the rest whole messages.
constexpr std::string_view kBindCommand = "记录";
constexpr std::string_view kStatusCommand = "后端状态";
constexpr std::string_view kClearRecordCommand = "刷新无限";
constexpr std::string_view kIgnoreAtOnCommand = "开启不接收AT";
constexpr std::string_view kIgnoreAtOffCommand = "关闭不接收AT";

constexpr std::string_view kIgnoreAtOnReply = "开启成功！";
constexpr std::string_view kIgnoreAtOffReply = "关闭成功！";

// "不接at": only this value lets plain messages record the interaction.
constexpr std::string_view kRecordMessages = "0";
constexpr std::string_view kIgnoreMessages = "1";

constexpr std::string_view kStatusGood = "正常";
constexpr std::string_view kStatusDisconnected = "已断开";
constexpr std::string_view kStatusFaulty = "异常";

// Replies go to the host whose entry point was called.
void reply(host::HostKind host, std::string_view robotKey, std::string_view groupOpenid,
           std::string_view text) {
  switch (host) {
    case host::HostKind::kBee:
      host::BeeHostApi().sendGroupMessage(robotKey, groupOpenid, text, {}, false, false);
      break;
    case host::HostKind::kCz:
      host::CzHostApi().sendGroupMessage(robotKey, groupOpenid, text, {}, false, false);
      break;
    case host::HostKind::kNone:
      break;
  }
}

// The configured button, followed up with the host's reply to it.
void sendButtonWithFollowUp(host::HostKind host, std::string_view robotKey,
                            std::string_view groupOpenid) {
  const std::string buttonId = PluginConfig(dataDirectory()).buttonId(host::getAppId(robotKey));
  if (buttonId.empty()) {
    return;
  }
  const std::string buttonReply = host::sendButtonMessage(robotKey, groupOpenid, buttonId);
  switch (host) {
    case host::HostKind::kBee:
      host::BeeHostApi().buttonMessageFollowUp(robotKey, groupOpenid, buttonReply);
      break;
    case host::HostKind::kCz:
      host::CzHostApi().buttonMessageFollowUp(robotKey, groupOpenid, buttonReply);
      break;
    case host::HostKind::kNone:
      break;
  }
}

void writeIgnoreAt(std::string_view robotKey, std::string_view value) {
  // The command's reply does not depend on the write; a failed one keeps the old setting.
  (void)PluginConfig(dataDirectory()).writeIgnoreAtSetting(host::getAppId(robotKey), value);
}

}  // namespace

std::string buildStatusReport(host::HostKind host, std::string_view robotKey) {
  std::string report = "后端AppID：";
  report += host::getAppId(robotKey);
  report += "\r\n插件名称：";
  report += kPluginDisplayName;
  report += "\r\n插件版本：";
  report += kPluginVersion;
  report += "\r\n连接状态：";
  report += relayClient().getConnectStatus() == platform::kWebSocketConnected ? kStatusGood
                                                                              : kStatusDisconnected;
  report += "\r\n心跳状态：";
  report += isHeartbeatRunning() ? kStatusGood : kStatusFaulty;
  report += "\r\n线程池状态：";
  report +=
      requestPool().getPoolState() == services::ThreadPool::kRunning ? kStatusGood : kStatusFaulty;
  if (host == host::HostKind::kCz) {
    report += "\r\n框架运行：";
    report += host::CzHostApi().getHostRunTime(robotKey);
  }
  return report;
}

int handleGroupMessage(host::HostKind host, std::string_view robotKey, std::string_view groupOpenid,
                       std::string_view messageText) {
  host::hostContext().setCurrentRobotKey(robotKey);
  // Before the commands, so that 刷新无限 clears what this message recorded.
  if (PluginConfig(dataDirectory()).ignoreAtSetting(host::getAppId(robotKey)) == kRecordMessages) {
    recordInteraction(robotKey, groupOpenid);
  }

  if (messageText.starts_with(kBindCommand)) {
    // A number the INI layer refuses as a key (nothing at all, say) binds
    // nothing; the button still follows.
    GroupBindingFile(dataDirectory())
        .bind(host::getAppId(robotKey), messageText.substr(kBindCommand.size()), groupOpenid);
    sendButtonWithFollowUp(host, robotKey, groupOpenid);
  } else if (messageText == kStatusCommand) {
    reply(host, robotKey, groupOpenid, buildStatusReport(host, robotKey));
  } else if (messageText == kIgnoreAtOnCommand) {
    writeIgnoreAt(robotKey, kIgnoreMessages);
    reply(host, robotKey, groupOpenid, kIgnoreAtOnReply);
  } else if (messageText == kIgnoreAtOffCommand) {
    writeIgnoreAt(robotKey, kRecordMessages);
    reply(host, robotKey, groupOpenid, kIgnoreAtOffReply);
  } else if (messageText == kClearRecordCommand) {
    ReplyWindowRecord(dataDirectory(), host::getAppId(robotKey)).clear(groupOpenid);
    sendButtonWithFollowUp(host, robotKey, groupOpenid);
  }
  return 0;
}

}  // namespace vantor::core
