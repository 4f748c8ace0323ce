// The heartbeat: the loop of the heartbeat thread that keeps the relay link
// up. Once a second it sends the HeartbeatText while the link is connected;
// otherwise it looks the relay address up and connects, blocking, with the
// RelayKey appended, and logs the outcome (the key masked).
//
// The loop ends at the start of the first cycle, or after the pause of a
// cycle, that finds the stop requested; a stop request also cuts the pause
// short and makes a cycle that is looking the address up skip its connect.
//
// Thread-safe: the stop request may come from any thread; one loop runs at a
// time (the lifecycle starts it on its one heartbeat thread).
#ifndef VANTOR_CORE_HEARTBEAT_H_
#define VANTOR_CORE_HEARTBEAT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/relay_address.h"

namespace vantor::core {

inline constexpr std::string_view kHeartbeatNotConnected =
    "(心跳)->检测到未连接服务端，正在投递连接！";
inline constexpr std::string_view kHeartbeatConnected = "(心跳)->连接成功，key：";
inline constexpr std::string_view kHeartbeatConnectFailed = "(心跳)->连接失败！错误原因：";
inline constexpr int64_t kHeartbeatIntervalMilliseconds = 1000;

// The HeartbeatText of the core clock's current local time:
// "2025年06月08日 14时05分03秒" (hours as the user's locale shows them).
std::string heartbeatText();

// Where a cycle that finds the link down gets the relay address.
using RelayAddressSource = std::function<RelayAddressLookup()>;

// Runs one cycle without its pause.
void runHeartbeatCycle(const RelayAddressSource& addressSource);

// Runs cycles, each followed by its pause, until a stop is requested.
void heartbeatLoop(const RelayAddressSource& addressSource);

// Requests the loop to end and wakes its pause.
void requestHeartbeatStop();
// Withdraws the request (before a loop is started again).
void clearHeartbeatStop();
bool heartbeatStopRequested();

}  // namespace vantor::core

#endif  // VANTOR_CORE_HEARTBEAT_H_
