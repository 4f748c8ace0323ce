/*
 * Each heartbeat cycle either sends the current time over the connected relay client or goes
 * through the connect path, then pauses. Stopping rests on one shared control object: its flag
 * decides whether the loop ends, while its event only shortens the pause. The request stays in
 * force until it is withdrawn, so a loop started before that ends without running a cycle.
 */
#include "core/heartbeat.h"

#include <atomic>

#include "core/core_clock.h"
#include "core/program_globals.h"
#include "core/relay_key.h"
#include "host/host_adapter.h"
#include "host/host_context.h"
#include "platform/calendar_time.h"
#include "platform/event_handle.h"
#include "services/time_format.h"

namespace vantor::core {
namespace {

struct StopControl {
  std::atomic<bool> requested{false};
  // Manual-reset, so that a request made before the pause begins still ends it.
  platform::EventHandle wake = platform::createEventHandle(true, false, std::string(), nullptr);
};

// Never destroyed: the heartbeat thread may outlive static destructors.
StopControl& stopControl() {
  static StopControl* const control = new StopControl();
  return *control;
}

void logLine(std::string text) {
  host::hostLog(host::hostContext().currentRobotKey(), text);
}

void connectRelay(const RelayAddressSource& addressSource) {
  logLine(std::string(kHeartbeatNotConnected));
  platform::WebSocketClient& client = relayClient();
  client.close();
  const RelayAddressLookup lookup = addressSource();
  // The lookup can take time, so a stop requested meanwhile is caught here, before a new link is
  // opened.
  if (heartbeatStopRequested()) {
    return;
  }
  if (!lookup.address) {
    logLine(std::string(kHeartbeatConnectFailed) + lookup.failure);
    return;
  }
  // One copy of the key serves both the connect and the masking below, so the log masks the key
  // that was really used.
  const std::string key = currentRelayKey();
  std::string reason;
  const bool connected = client.connect(*lookup.address + key, true, &reason);
  if (heartbeatStopRequested()) {
    // The stop came while connecting: the link must not stay up after it.
    client.close();
    return;
  }
  if (connected) {
    logLine(std::string(kHeartbeatConnected) + maskRelayKey(key));
  } else {
    // The component's reason may quote the address, which ends with the key.
    logLine(std::string(kHeartbeatConnectFailed) + maskRelayKeyIn(reason, key));
  }
}

}  // namespace

std::string heartbeatText() {
  return services::formatDateTime(platform::calendarTimeToDateTime(coreClock().localNow()));
}

void runHeartbeatCycle(const RelayAddressSource& addressSource) {
  platform::WebSocketClient& client = relayClient();
  if (client.getConnectStatus() == platform::kWebSocketConnected) {
    client.sendTextTo(heartbeatText());
  } else {
    connectRelay(addressSource);
  }
}

void heartbeatLoop(const RelayAddressSource& addressSource) {
  while (!heartbeatStopRequested()) {
    runHeartbeatCycle(addressSource);
    const platform::EventHandle wake = stopControl().wake;
    // Without an event handle the pause cannot be cut short, so a stop is noticed only once the
    // full 1000 ms are over.
    if (wake != 0) {
      coreClock().pauseUnlessWoken(wake, kHeartbeatIntervalMilliseconds);
    } else {
      coreClock().pause(kHeartbeatIntervalMilliseconds);
    }
  }
}

void requestHeartbeatStop() {
  StopControl& control = stopControl();
  // The flag is set before the event: a loop woken first could still read false and run one more
  // cycle.
  control.requested.store(true, std::memory_order_release);
  platform::setEventHandle(control.wake);
}

void clearHeartbeatStop() {
  StopControl& control = stopControl();
  control.requested.store(false, std::memory_order_release);
  // An event left set would end every later pause at once, and the restarted loop would cycle
  // without its one-second gap.
  platform::resetEventHandle(control.wake);
}

bool heartbeatStopRequested() {
  return stopControl().requested.load(std::memory_order_acquire);
}

}  // namespace vantor::core
