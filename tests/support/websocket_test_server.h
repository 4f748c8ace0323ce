// A WebSocket server on 127.0.0.1 for tests, run by one thread of the test
// process on an ephemeral port. It serves one client at a time (a new client
// replaces the old one), records the text of every message it receives, and
// lets a test send to the client, close it, or drop it without a close frame.
// Other behaviours stand for servers that fail: one answers the handshake with
// HTTP 404, one accepts the connection and never answers.
//
// Thread-safe: every method may be called from any thread.
#ifndef VANTOR_TESTS_SUPPORT_WEBSOCKET_TEST_SERVER_H_
#define VANTOR_TESTS_SUPPORT_WEBSOCKET_TEST_SERVER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantor::testing {

class WebSocketTestServer {
 public:
  enum class Behaviour { kWebSocket, kRejectHandshake, kSilent };
  // For wss://: the server's certificate and key (PEM). Native build only.
  struct Tls {
    std::string certificate;
    std::string privateKey;
  };
  static constexpr std::chrono::milliseconds kWait{10000};

  // A received message and when it arrived.
  struct Frame {
    std::string text;
    std::chrono::system_clock::time_point arrived;
  };

  // Listens on `port` (0: an ephemeral one); a server made again on the port of
  // one that has gone stands for a restarted server.
  explicit WebSocketTestServer(Behaviour behaviour = Behaviour::kWebSocket,
                               std::optional<Tls> tls = std::nullopt, std::uint16_t port = 0);
  ~WebSocketTestServer();
  WebSocketTestServer(const WebSocketTestServer&) = delete;
  WebSocketTestServer& operator=(const WebSocketTestServer&) = delete;

  std::uint16_t port() const;
  // "ws://127.0.0.1:<port>" (or wss://) followed by `target`.
  std::string address(std::string_view target = "/") const;

  // Waits until `count` TCP connections have been accepted in all (every
  // behaviour counts them; the silent one has nothing else to show).
  bool waitForConnections(int count, std::chrono::milliseconds timeout = kWait);
  // Waits until `count` clients have completed the handshake in all.
  bool waitForHandshakes(int count, std::chrono::milliseconds timeout = kWait);
  // The request target of the latest handshake.
  std::string lastTarget() const;
  // The request targets of every handshake, oldest first.
  std::vector<std::string> targets() const;

  // Waits for the next received message (UTF-8 bytes as received).
  std::optional<std::string> nextMessage(std::chrono::milliseconds timeout = kWait);
  // The same, with the message's arrival time.
  std::optional<Frame> nextFrame(std::chrono::milliseconds timeout = kWait);
  // Waits until `count` messages have arrived in all; returns how many have.
  std::size_t waitForMessageCount(std::size_t count, std::chrono::milliseconds timeout = kWait);
  // When false, received messages are only counted (for benchmarks).
  void keepMessages(bool keep);

  // Sends to the current client; `count` copies of a text frame, or a binary frame.
  void sendText(std::string utf8, std::size_t count = 1);
  void sendBinary(std::string bytes);
  // Sends an empty ping; true when the client's pong arrives in time. Servers
  // used under Wine send only empty pings: Wine's WinHTTP drops the
  // connection on a ping with a payload.
  bool ping(std::chrono::milliseconds timeout = kWait);
  // The same with a payload (native runs only, see above).
  bool pingWith(std::string payload, std::chrono::milliseconds timeout = kWait);
  // Ends the current client with a close frame.
  void closeClient();
  // Ends the current client's TCP connection without a close frame.
  void dropClient();
  // Waits until the current client's connection has ended (either side).
  bool waitForClientGone(std::chrono::milliseconds timeout = kWait);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_WEBSOCKET_TEST_SERVER_H_
