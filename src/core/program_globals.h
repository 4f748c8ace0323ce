// The plugin's process-wide objects: the relay link's WebSocket client, the
// request pool, the data directory, the heartbeat thread's state.
//
// They are made once, on first use, and never destroyed while the process
// runs: threads of the plugin may still be using them when the host unloads
// the library without a disable, and static destructors at process exit must
// not run under their feet.
//
// Thread-safe: the objects are thread-safe themselves; the data directory is
// replaced and read as a whole under a lock.
#ifndef VANTOR_CORE_PROGRAM_GLOBALS_H_
#define VANTOR_CORE_PROGRAM_GLOBALS_H_

#include <string>
#include <string_view>

#include "platform/websocket_client.h"
#include "services/thread_pool.h"

namespace vantor::core {

// The display name, short name and version the plugin reports.
inline constexpr std::string_view kPluginDisplayName = "Qd·Vantor·后端";
inline constexpr std::string_view kPluginShortName = "Vantor后端";
inline constexpr std::string_view kPluginVersion = "4.8.3";

platform::WebSocketClient& relayClient();
services::ThreadPool& requestPool();

// The data directory set by the last initialise, ending with a backslash; the
// empty text before.
std::string dataDirectory();
void setDataDirectory(std::string_view directory);

// True while the heartbeat thread runs; the thread itself marks its start and end.
bool isHeartbeatRunning();
void markHeartbeatRunning(bool running);

}  // namespace vantor::core

#endif  // VANTOR_CORE_PROGRAM_GLOBALS_H_
