#include "core/plugin_lifecycle.h"

#include <atomic>
#include <mutex>
#include <string>

#include "core/heartbeat.h"
#include "core/pending_group_list.h"
#include "core/plugin_config.h"
#include "core/program_globals.h"
#include "core/relay_address.h"
#include "core/relay_key.h"
#include "core/relay_link.h"
#include "core/settings_windows.h"
#include "host/host_adapter.h"
#include "platform/files.h"
#include "platform/module_reference.h"
#include "services/file_routines.h"

namespace vantor::core {
namespace {

struct Lifecycle {
  // Serialises enable and disable on the host's threads.
  std::mutex transition;
  platform::ModuleThread heartbeat;
  // Set by a disable that could not wait: the heartbeat thread finishes it.
  std::atomic<bool> stopLeftToHeartbeat{false};
};

// Never destroyed (see program_globals.h).
Lifecycle& lifecycle() {
  static Lifecycle* const state = new Lifecycle();
  return *state;
}

thread_local bool onHeartbeatThread = false;
thread_local bool onPoolWorker = false;

void markPoolWorker(uintptr_t /*unused*/) {
  onPoolWorker = true;
}

// True on the threads a full disable waits for.
bool onThreadOfTheLifecycle() {
  return onHeartbeatThread || onPoolWorker || isRunningRelayTask();
}

void logLine(std::string_view robotKey, std::string_view text) {
  std::string line(text);
  host::hostLog(robotKey, line);
}

void heartbeatThreadMain() {
  onHeartbeatThread = true;
  markHeartbeatRunning(true);
  heartbeatLoop([] { return lookUpRelayAddress(dataDirectory()); });
  if (lifecycle().stopLeftToHeartbeat.exchange(false)) {
    requestPool().closePool(services::ThreadPool::kDropQueuedAndWait);
    relayClient().close();
  }
  markHeartbeatRunning(false);
}

// A disable on a thread that the full disable would wait for.
void requestStopWithoutWaiting() {
  if (onHeartbeatThread) {
    lifecycle().stopLeftToHeartbeat.store(true);
    requestHeartbeatStop();
    return;
  }
  // A pool worker: the heartbeat thread, when there is one, closes the pool
  // after this task has ended; otherwise the pool closes once it is idle.
  relayClient().close();
  if (isHeartbeatRunning()) {
    lifecycle().stopLeftToHeartbeat.store(true);
    requestHeartbeatStop();
  } else {
    requestHeartbeatStop();
    requestPool().closePool(services::ThreadPool::kDropQueued);
  }
}

}  // namespace

int programStartup() {
  platform::enterRunDirectory();
  services::initPathCodePage();
  return 1;
}

std::string dataDirectoryFor(std::string_view runDirectory) {
  std::string directory(runDirectory);
  directory += '\\';
  directory += kPluginDataFolder;
  directory += '\\';
  directory += kPluginDisplayName;
  directory += '\\';
  return directory;
}

const char* initPlugin(host::HostKind host, std::string_view robotKey) {
  host::HostContext& context = host::hostContext();
  context.setCurrentRobotKey(robotKey);
  context.setHostKind(host);
  bindRelayHandlers();
  const std::string directory = dataDirectoryFor(platform::runDirectory());
  setDataDirectory(directory);
  if (host == host::HostKind::kBee) {
    // A relay request may be binding from the list right now.
    const PendingListLock lock;
    if (lock.held()) {
      PendingGroupList(directory).deleteFile(lock);
    }
  }
  if (!services::directoryExists(directory)) {
    services::createDirectoryPath(directory);
  }
  return kPluginInfo;
}

void enablePlugin(host::HostKind host, std::string_view robotKey) {
  host::hostContext().setCurrentRobotKey(robotKey);
  if (onThreadOfTheLifecycle()) {
    // A host calling back from inside the plugin's own threads: the running
    // lifecycle stays as it is.
    return;
  }
  Lifecycle& state = lifecycle();
  const std::lock_guard<std::mutex> hold(state.transition);
  if (state.heartbeat.held() && heartbeatStopRequested()) {
    // A stop requested from a thread that could not wait is still ending.
    state.heartbeat.join(true);
  }
  state.heartbeat.tryJoin();
  clearHeartbeatStop();
  relayClient().close();
  const std::string directory = dataDirectory();
  ensureRelayKey(directory, host, relayKeySection(host, robotKey));
  setRelayQueueBudget(PluginConfig(directory).relayQueueBytes());
  requestPool().setThreadCallbacks(markPoolWorker);
  const bool created = requestPool().createPool(
      {.minThreads = kPoolMinThreads, .maxThreads = kPoolInitialMaxThreads});
  logLine(robotKey, created ? kPoolCreated : kPoolCreateFailed);
  if (!state.heartbeat.held()) {
    state.heartbeat.start(heartbeatThreadMain);
  }
}

void disablePlugin(host::HostKind host, std::string_view robotKey) {
  if (host == host::HostKind::kBee) {
    host::hostContext().setCurrentRobotKey(robotKey);
  }
  if (onThreadOfTheLifecycle()) {
    requestStopWithoutWaiting();
    return;
  }
  Lifecycle& state = lifecycle();
  const std::lock_guard<std::mutex> hold(state.transition);
  closeSettingsWindows();
  requestHeartbeatStop();
  // Cuts a connect in progress short, so the heartbeat ends within moments.
  relayClient().close();
  // The heartbeat may be in a host call that needs this thread's windows.
  state.heartbeat.join(true);
  requestPool().closePool(services::ThreadPool::kDropQueuedAndWait);
  relayClient().close();
}

void unloadPlugin(host::HostKind host, std::string_view robotKey) {
  if (host == host::HostKind::kBee) {
    host::hostContext().setCurrentRobotKey(robotKey);
  }
  disablePlugin(host, robotKey);
}

void openPluginSettings(host::HostKind host, std::string_view robotKey) {
  host::hostContext().setCurrentRobotKey(robotKey);
  openSettingsWindow(host);
}

int handlePrivateMessage() {
  return 0;
}

}  // namespace vantor::core
