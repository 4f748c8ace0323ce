// The plugin's lifecycle: what the host's initialise, enable, disable, unload
// and settings entry points do, for either host.
//
// Enable starts requestPool and, unless one runs already, the one heartbeat
// thread; disable stops both and closes the relay link. The heartbeat thread
// holds the plugin's own module loaded while it runs (see
// platform/module_reference.h), so a host that unloads the library without a
// disable does not unmap code that still runs. Nothing is released when the
// library goes: the process-wide objects outlive every thread that may still
// use them.
//
// A disable never waits for the thread it runs on: on the heartbeat thread
// (a host that calls back while the heartbeat logs) and on a pool worker (a
// host that calls back during a relay send) it only requests the stop, and
// the heartbeat thread closes the pool and the link when it ends.
//
// Thread-safe: enable and disable from host threads are serialised; the
// entry points may come from any thread.
#ifndef VANTOR_CORE_PLUGIN_LIFECYCLE_H_
#define VANTOR_CORE_PLUGIN_LIFECYCLE_H_

#include <string_view>

#include "host/host_context.h"

namespace vantor::core {

// The PluginInfo both initialise entry points return; a constant of the
// library, so it stays readable for as long as the library is loaded.
inline constexpr char kPluginInfo[] =
    "{\"name\":\"Qd·Vantor·后端\",\"author\":\"Wenrik\",\"ver\":\"4.8.3\",\"text\":\"Vantor后端\"}";

inline constexpr std::string_view kPoolCreated = "线程池创建成功！";
inline constexpr std::string_view kPoolCreateFailed = "线程池创建失败，请重启框架后再试";
inline constexpr int kPoolMinThreads = 10;
inline constexpr int kPoolInitialMaxThreads = 20;
inline constexpr std::string_view kPluginDataFolder = "plugin_data";

// Runs once when the library is loaded, before any entry point. Returns 1.
int programStartup();

// Initialise: the host kind, the relay handlers, the data directory (Bee: the
// pending list cleared). Returns kPluginInfo.
const char* initPlugin(host::HostKind host, std::string_view robotKey);

// Enable: the relay key, the pool, the heartbeat thread.
void enablePlugin(host::HostKind host, std::string_view robotKey);

// Disable: the settings window, the heartbeat thread, the pool, the link. The
// cz host's disable passes no RobotKey (its argument is not read).
void disablePlugin(host::HostKind host, std::string_view robotKey);

// Unload (the entry point, not the library's unload): a disable.
void unloadPlugin(host::HostKind host, std::string_view robotKey);

// Opens the host's settings window without blocking.
void openPluginSettings(host::HostKind host, std::string_view robotKey);

// cz_私聊消息: nothing to do. Returns 0.
int handlePrivateMessage();

// The data directory of the host whose executable runs in `runDirectory`.
std::string dataDirectoryFor(std::string_view runDirectory);

}  // namespace vantor::core

#endif  // VANTOR_CORE_PLUGIN_LIFECYCLE_H_
