#include "core/relay_link.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <new>

#include "core/plugin_config.h"
#include "core/program_globals.h"
#include "core/relay_request_handler.h"
#include "host/host_adapter.h"
#include "host/host_context.h"

namespace vantor::core {
namespace {

// A received text on its way to a worker.
struct RelayTaskText {
  std::string text;
  int64_t cost;
};

struct RelayQueue {
  std::atomic<int64_t> budget{kDefaultRelayQueueBytes};
  std::atomic<int64_t> queued{0};
  std::atomic<int64_t> dropped{0};
  // Steady-clock milliseconds of the last drop line; the minimum before any.
  std::atomic<int64_t> lastDropLog{INT64_MIN};
};

// Never destroyed: pool workers may run tasks while static destructors run.
RelayQueue& relayQueue() {
  static RelayQueue* const queue = new RelayQueue();
  return *queue;
}

thread_local bool runningRelayTask = false;

void logLine(std::string text) {
  host::hostLog(host::hostContext().currentRobotKey(), text);
}

int64_t steadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void noteDrop() {
  RelayQueue& queue = relayQueue();
  queue.dropped.fetch_add(1, std::memory_order_relaxed);
  const int64_t now = steadyMilliseconds();
  int64_t last = queue.lastDropLog.load(std::memory_order_relaxed);
  if (last != INT64_MIN && now - last < kRelayDropLogIntervalSeconds * 1000) {
    return;
  }
  if (!queue.lastDropLog.compare_exchange_strong(last, now, std::memory_order_relaxed)) {
    return;  // another thread logs this interval
  }
  const int64_t count = queue.dropped.exchange(0, std::memory_order_relaxed);
  logLine(std::string(kRelayQueueFull) + std::to_string(count));
}

void takeFromQueue(const RelayTaskText& task) {
  relayQueue().queued.fetch_sub(task.cost, std::memory_order_relaxed);
}

void relayTask(std::uintptr_t first, std::uintptr_t /*second*/) {
  const std::unique_ptr<RelayTaskText> task(reinterpret_cast<RelayTaskText*>(first));
  takeFromQueue(*task);
  runningRelayTask = true;
  try {
    handleRelayRequest(task->text);
  } catch (...) {
    // Nothing may leave a pool task.
  }
  runningRelayTask = false;
}

void dropRelayTask(std::uintptr_t first, std::uintptr_t /*second*/) {
  const std::unique_ptr<RelayTaskText> task(reinterpret_cast<RelayTaskText*>(first));
  takeFromQueue(*task);
}

template <typename Handler>
auto guarded(Handler handler) {
  return [handler](auto... arguments) {
    try {
      handler(arguments...);
    } catch (...) {
      // Nothing may reach the network thread.
    }
  };
}

}  // namespace

void bindRelayHandlers() {
  relayClient().init(guarded(onRelayMessage), guarded(onRelayConnected),
                     guarded(onRelayConnectFailed), guarded(onRelayDisconnected));
}

void onRelayMessage(int /*messageType*/, std::uintptr_t messageHandle) {
  // The text is only there while this handler runs.
  std::string text = relayClient().getMessageText(messageHandle);
  services::ThreadPool& pool = requestPool();
  // Waiting requests may hold their workers for many seconds; a new one gets
  // a worker of its own.
  if (pool.getIdleThreads() < 1) {
    pool.setMaxThreads(pool.getMaxThreads() + 1);
  }
  postRelayText(std::move(text));
}

void onRelayConnected() {}

void onRelayConnectFailed() {}

void onRelayDisconnected() {
  logLine(std::string(kRelayDisconnected));
}

bool postRelayText(std::string text) {
  RelayQueue& queue = relayQueue();
  std::unique_ptr<RelayTaskText> task(new (std::nothrow) RelayTaskText{std::move(text), 0});
  if (!task) {
    noteDrop();
    return false;
  }
  task->cost = static_cast<int64_t>(sizeof(RelayTaskText) + task->text.capacity());
  const int64_t before = queue.queued.fetch_add(task->cost, std::memory_order_relaxed);
  if (before + task->cost > queue.budget.load(std::memory_order_relaxed)) {
    queue.queued.fetch_sub(task->cost, std::memory_order_relaxed);
    noteDrop();
    return false;
  }
  if (!requestPool().postTask(relayTask, reinterpret_cast<std::uintptr_t>(task.get()), 0,
                              dropRelayTask)) {
    // A stopped pool refuses the text, which goes with it.
    queue.queued.fetch_sub(task->cost, std::memory_order_relaxed);
    return false;
  }
  task.release();  // the task routine or the drop routine deletes it
  return true;
}

void setRelayQueueBudget(int64_t bytes) {
  relayQueue().budget.store(bytes, std::memory_order_relaxed);
}

int64_t relayQueuedBytes() {
  return relayQueue().queued.load(std::memory_order_relaxed);
}

bool isRunningRelayTask() {
  return runningRelayTask;
}

}  // namespace vantor::core
