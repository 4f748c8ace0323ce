/*
 * Keeps one heap-allocated set of shared objects behind a function-local static, whose first use
 * is thread-safe in C++. The client and the pool are handed out by reference, the directory text
 * is copied under its lock, and the running flag is a separate atomic.
 */
#include "core/program_globals.h"

#include <atomic>
#include <mutex>

namespace vantor::core {
namespace {

// Made on first use and deliberately never destroyed (see the header).
struct Globals {
  platform::WebSocketClient relayClient;
  services::ThreadPool requestPool;
  std::mutex dataDirectoryLock;
  std::string dataDirectory;
  std::atomic<bool> heartbeatRunning{false};
};

Globals& globals() {
  static Globals* const instance = new Globals();
  return *instance;
}

}  // namespace

platform::WebSocketClient& relayClient() {
  return globals().relayClient;
}

services::ThreadPool& requestPool() {
  return globals().requestPool;
}

std::string dataDirectory() {
  std::lock_guard<std::mutex> hold(globals().dataDirectoryLock);
  return globals().dataDirectory;
}

void setDataDirectory(std::string_view directory) {
  // Copied before locking to keep the allocation outside the lock. After the swap `copy` holds the
  // old text.
  std::string copy(directory);
  std::lock_guard<std::mutex> hold(globals().dataDirectoryLock);
  globals().dataDirectory.swap(copy);
}

bool isHeartbeatRunning() {
  return globals().heartbeatRunning.load(std::memory_order_acquire);
}

void markHeartbeatRunning(bool running) {
  globals().heartbeatRunning.store(running, std::memory_order_release);
}

}  // namespace vantor::core
