#include "core/relay_send_request.h"

#include <optional>
#include <string_view>

#include "core/data_directory.h"
#include "core/group_binding_file.h"
#include "core/program_globals.h"
#include "core/refresh_request.h"
#include "core/relay_freshness.h"
#include "core/relay_sends.h"
#include "core/seamless_binding.h"
#include "core/voice_send.h"
#include "host/host_adapter.h"
#include "host/host_context.h"

namespace vantor::core {
namespace {

struct SendKindRow {
  RelaySendKind kind;
  std::string_view requestLogText;
  int firstWaitChecks;
};

constexpr SendKindRow kSendKinds[] = {
    {RelaySendKind::kVideo, "收到发送视频的请求~\r\n", 15},
    {RelaySendKind::kVoice, "收到发送语音的请求~\r\n", 10},
    {RelaySendKind::kMessage, "收到发送文字的请求~\r\n", 10},
};

// After the refresh request, up to 20 s for a click to arrive.
constexpr int kSecondWaitChecks = 200;

constexpr std::string_view kSeamlessBindingRequest = "无限";

constexpr std::string_view kGiveUpText =
    "未接收到无限主动/AT信息,已尝试回传！\r\n可能是未记录，或是机器人接收异常\r\n"
    "可发送：@官机 记录+群号 或 @官机 后端状态";

const SendKindRow& rowOf(RelaySendKind kind) {
  for (const SendKindRow& row : kSendKinds) {
    if (row.kind == kind)
      return row;
  }
  return kSendKinds[0];
}

void logForCurrentKey(std::string line) {
  host::hostLog(host::hostContext().currentRobotKey(), line);
}

// Waits for a usable reply context, asking the relay server for one when the
// first wait ends stale. Returns the record's robot; nothing after the give-up.
std::optional<std::string> waitForReplyContext(const json::ScriptJson& request,
                                               const std::string& directory,
                                               const std::string& appId, const std::string& group,
                                               int firstWaitChecks) {
  std::optional<std::string> robot = waitForFreshness(directory, appId, group, firstWaitChecks);
  if (!robot)
    robot = checkFreshness(directory, appId, group);
  if (robot)
    return robot;
  sendRefreshRequest(request.getText("Uin"), group, appId);
  robot = waitForFreshness(directory, appId, group, kSecondWaitChecks);
  if (!robot)
    robot = checkFreshness(directory, appId, group);
  if (!robot)
    logForCurrentKey(std::string(kGiveUpText));
  return robot;
}

}  // namespace

void runRelaySendRequest(RelaySendKind kind, json::ScriptJson& request, const std::string& appId) {
  // The intake has checked the id already; a name that could leave the data
  // folder must never reach the files, whoever calls.
  if (!isSafeDataFileName(appId))
    return;
  const SendKindRow& row = rowOf(kind);
  logForCurrentKey(std::string(row.requestLogText) + request.toJson());

  const std::string directory = dataDirectory();
  const std::string group = request.getText("Group");
  if (GroupBindingFile(directory).lookup(appId, group).empty() &&
      request.getText("fs") == kSeamlessBindingRequest)
    seamlessBinding(directory, appId, group);

  const std::optional<std::string> robot =
      waitForReplyContext(request, directory, appId, group, row.firstWaitChecks);
  if (!robot)
    return;
  switch (kind) {
    case RelaySendKind::kVideo:
      sendRelayVideo(request, appId, *robot);
      break;
    case RelaySendKind::kVoice:
      sendVoice(request, appId, *robot);
      break;
    case RelaySendKind::kMessage:
      sendRelayMessage(request, appId, *robot);
      break;
  }
}

}  // namespace vantor::core
