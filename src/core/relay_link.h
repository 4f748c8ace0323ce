// The relay link's event handlers, bound to relayClient at every initialise,
// and the hand-off of every received text to requestPool.
//
// The message handler runs on the client's network thread and does nothing
// that waits: it takes the text, grows the pool by one when no worker is idle,
// and posts a task that owns the text and runs handleRelayRequest on it. Texts
// that wait for a worker count against a budget of queued bytes (the
// "RelayQueueBytes" setting, read at enable); a text beyond it is dropped, and
// at most one log line every 10 seconds says how many were.
//
// Thread-safe: the handlers run on the network thread, the tasks on pool
// workers; the budget and the drop count are atomic.
#ifndef VANTOR_CORE_RELAY_LINK_H_
#define VANTOR_CORE_RELAY_LINK_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::core {

inline constexpr std::string_view kRelayDisconnected = "与中转服务器连接断开！";
// Followed by the number of texts dropped since the previous such line.
inline constexpr std::string_view kRelayQueueFull = "(中转)->待处理的请求超出排队上限，已丢弃：";
inline constexpr int64_t kRelayDropLogIntervalSeconds = 10;

// Binds the four handlers below to relayClient (message, connected, connect
// failed, disconnected).
void bindRelayHandlers();

void onRelayMessage(int messageType, std::uintptr_t messageHandle);
void onRelayConnected();
void onRelayConnectFailed();
void onRelayDisconnected();

// Hands `text` to requestPool as one relay task, within the budget. Returns
// whether a task was posted.
bool postRelayText(std::string text);

// Sets the budget of queued bytes (at enable, from the settings).
void setRelayQueueBudget(int64_t bytes);
// Bytes of posted texts that no worker has taken yet.
int64_t relayQueuedBytes();

// True on a pool worker while it runs a relay task.
bool isRunningRelayTask();

}  // namespace vantor::core

#endif  // VANTOR_CORE_RELAY_LINK_H_
