/*
 * Swaps one WebSocketTestServer for another on the same port, so a client can keep one address
 * while its server stops, comes back or goes silent. Servers are made in start(); before start()
 * or stop() destroys one, its request targets are copied into earlierTargets_, which lets
 * targets() and waitForHandshakes() count across servers. lock_ guards the swap, while waits for
 * the client run on a pointer taken under the lock and then released from it.
 */
#include "harness/relay_server.h"

#include <thread>

namespace vantor::e2e {

using testing::WebSocketTestServer;

RelayServer::RelayServer() {
  start(WebSocketTestServer::Behaviour::kWebSocket);
}

RelayServer::~RelayServer() = default;

// port_ is 0 for the first server and then takes the port that server reports, so later calls ask
// for the same one. The 50 tries, 100 ms apart, last about five seconds with lock_ held. If all
// fail, server_ stays null and port_ keeps its value.
void RelayServer::start(WebSocketTestServer::Behaviour behaviour) {
  std::lock_guard lock(lock_);
  if (server_) {
    const std::vector<std::string> gone = server_->targets();
    earlierTargets_.insert(earlierTargets_.end(), gone.begin(), gone.end());
    server_.reset();
  }
  // The port of a server that has just gone may still be held for a moment.
  for (int attempt = 0; attempt < 50 && !server_; ++attempt) {
    try {
      server_ = std::make_unique<WebSocketTestServer>(behaviour, std::nullopt, port_);
    } catch (const std::exception&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  if (server_)
    port_ = server_->port();
}

WebSocketTestServer* RelayServer::current() const {
  std::lock_guard lock(lock_);
  return server_.get();
}

std::string RelayServer::address(std::string_view path) const {
  return "ws://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> RelayServer::targets() const {
  std::lock_guard lock(lock_);
  std::vector<std::string> all = earlierTargets_;
  if (server_) {
    const std::vector<std::string> now = server_->targets();
    all.insert(all.end(), now.begin(), now.end());
  }
  return all;
}

bool RelayServer::waitForHandshakes(size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    size_t earlier;
    WebSocketTestServer* server;
    {
      std::lock_guard lock(lock_);
      earlier = earlierTargets_.size();
      server = server_.get();
    }
    // Must come before the unsigned subtraction below, which would wrap when earlier exceeds
    // count. With 1 earlier target and a count of 3, the current server is asked for 2.
    if (earlier >= count)
      return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (server == nullptr || left.count() <= 0)
      return false;
    return server->waitForHandshakes(static_cast<int>(count - earlier), left);
  }
}

// With no server this returns at once instead of waiting out the timeout.
std::optional<RelayServer::Frame> RelayServer::nextFrame(std::chrono::milliseconds timeout) {
  WebSocketTestServer* server = current();
  return server != nullptr ? server->nextFrame(timeout) : std::nullopt;
}

void RelayServer::send(std::string utf8, size_t count) {
  if (WebSocketTestServer* server = current())
    server->sendText(std::move(utf8), count);
}

void RelayServer::close() {
  if (WebSocketTestServer* server = current())
    server->closeClient();
}

void RelayServer::drop() {
  if (WebSocketTestServer* server = current())
    server->dropClient();
}

bool RelayServer::waitForClientGone(std::chrono::milliseconds timeout) {
  WebSocketTestServer* server = current();
  return server == nullptr || server->waitForClientGone(timeout);
}

void RelayServer::stop() {
  std::lock_guard lock(lock_);
  if (server_) {
    const std::vector<std::string> gone = server_->targets();
    earlierTargets_.insert(earlierTargets_.end(), gone.begin(), gone.end());
    server_.reset();
  }
}

void RelayServer::restart() {
  start(WebSocketTestServer::Behaviour::kWebSocket);
}

void RelayServer::turnSilent() {
  start(WebSocketTestServer::Behaviour::kSilent);
}

int RelayServer::flap(int times, std::chrono::milliseconds timeoutEach) {
  int reconnected = 0;
  for (int i = 0; i < times; ++i) {
    // Taken before the drop so that a fast reconnection still counts as new: with 4 targets so
    // far, the wait is for a total of 5.
    const size_t before = targets().size();
    drop();
    if (!waitForHandshakes(before + 1, timeoutEach))
      break;
    ++reconnected;
  }
  return reconnected;
}

}  // namespace vantor::e2e
