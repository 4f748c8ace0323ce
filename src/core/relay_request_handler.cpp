#include "core/relay_request_handler.h"

#include "core/data_directory.h"
#include "core/group_binding_file.h"
#include "core/program_globals.h"
#include "core/relay_send_request.h"
#include "host/host_adapter.h"
#include "host/host_context.h"
#include "json/script_json.h"

namespace vantor::core {
namespace {

constexpr std::string_view kUnbindLog = "重新绑定->";

}  // namespace

void handleRelayRequest(const std::string& text) {
  json::ScriptJson request;
  // The relay server writes its objects without leading blanks; anything else
  // is not one of its requests.
  if (!request.parse(text) || text.empty() || text.front() != '{') {
    return;
  }
  // The application id names a file of the data directory.
  const std::string appId = request.getText("AppID");
  if (!isSafeDataFileName(appId)) {
    return;
  }
  const std::string code = request.getText("code");
  if (code == "7") {
    const std::string group = request.getText("Group");
    std::string line = std::string(kUnbindLog) + group;
    host::hostLog(host::hostContext().currentRobotKey(), line);
    GroupBindingFile(dataDirectory()).unbind(appId, group);
  } else if (code == "4") {
    runRelaySendRequest(RelaySendKind::kVideo, request, appId);
  } else if (code == "5") {
    runRelaySendRequest(RelaySendKind::kVoice, request, appId);
  } else if (code == "3") {
    runRelaySendRequest(RelaySendKind::kMessage, request, appId);
  }
}

}  // namespace vantor::core
