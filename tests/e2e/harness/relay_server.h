// RelayServer: the relay server of the end-to-end tests, a WebSocket server on
// 127.0.0.1 (tests/support's WebSocketTestServer) that keeps its port across
// stop and restart, so the address in the share note stays right. It records
// every handshake's request path and every received frame with its arrival
// time, and lets the test send frames or a burst, close the client, drop its
// TCP connection without a close frame, stop, restart, turn silent (accept TCP
// and never answer the handshake) and flap the link.
//
// It never pings (Wine's WinHTTP drops a connection on a ping with a payload).
// Thread-safe: every method may be called from any thread.
#ifndef VANTOR_TESTS_E2E_HARNESS_RELAY_SERVER_H_
#define VANTOR_TESTS_E2E_HARNESS_RELAY_SERVER_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/websocket_test_server.h"

namespace vantor::e2e {

class RelayServer {
 public:
  using Frame = testing::WebSocketTestServer::Frame;
  static constexpr std::chrono::milliseconds kWait{10000};

  RelayServer();
  ~RelayServer();
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "ws://127.0.0.1:<port>" + `path`; the plugin appends its key directly.
  std::string address(std::string_view path = "/relay/") const;

  // Every handshake's request target since the server was made, across restarts.
  std::vector<std::string> targets() const;
  // Waits until `count` handshakes have completed in all.
  bool waitForHandshakes(size_t count, std::chrono::milliseconds timeout = kWait);
  // The next received frame (UTF-8 as received) with its arrival time.
  std::optional<Frame> nextFrame(std::chrono::milliseconds timeout = kWait);

  // Sends `count` copies of a text frame (a burst when count > 1).
  void send(std::string utf8, size_t count = 1);
  // Ends the client's connection with a close frame.
  void close();
  // Ends the client's TCP connection without a close frame.
  void drop();
  // Waits until the client's connection has ended.
  bool waitForClientGone(std::chrono::milliseconds timeout = kWait);

  // Stops listening; the client's connection ends without a close frame.
  void stop();
  // Listens again on the same port, answering handshakes.
  void restart();
  // Listens on the same port, accepts TCP and never answers a handshake.
  void turnSilent();

  // Drops the client `times` times, each time waiting until it has connected
  // again; returns how many reconnections arrived in time.
  int flap(int times, std::chrono::milliseconds timeoutEach = kWait);

 private:
  void start(testing::WebSocketTestServer::Behaviour behaviour);
  testing::WebSocketTestServer* current() const;

  mutable std::mutex lock_;
  std::unique_ptr<testing::WebSocketTestServer> server_;
  std::vector<std::string> earlierTargets_;  // of servers that have gone
  std::uint16_t port_ = 0;
};

}  // namespace vantor::e2e

#endif  // VANTOR_TESTS_E2E_HARNESS_RELAY_SERVER_H_
