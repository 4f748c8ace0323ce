// Group messages to the bot: each one may record the group's interaction, and
// five of them are commands (记录 + number, 后端状态, 刷新无限, 开启不接收AT,
// 关闭不接收AT).
//
// Thread-safe: runs on the host's thread; shares only the data files and the
// program globals' states.
#ifndef VANTOR_CORE_GROUP_COMMANDS_H_
#define VANTOR_CORE_GROUP_COMMANDS_H_

#include <string>
#include <string_view>

#include "host/host_context.h"

namespace vantor::core {

// The body of Bee_收到群聊消息 and cz_群聊消息; `host` is the host whose entry
// point was called. Returns 0.
int handleGroupMessage(host::HostKind host, std::string_view robotKey, std::string_view groupOpenid,
                       std::string_view messageText);

// The reply to 后端状态 for `robotKey` on `host`.
std::string buildStatusReport(host::HostKind host, std::string_view robotKey);

}  // namespace vantor::core

#endif  // VANTOR_CORE_GROUP_COMMANDS_H_
