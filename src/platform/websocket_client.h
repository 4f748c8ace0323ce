// A WebSocket client with its own network thread: the plugin's relay link.
//
// One `WebSocketClient` holds at most one connection at a time. Texts on the
// plugin's side are GBK; frames on the wire are UTF-8: `sendTextTo` converts a
// GBK text to one UTF-8 text frame, `getMessageText` gives a received frame
// converted from UTF-8 to GBK.
//
// Guarantees:
// - Handlers bound by `init` run on the client's network thread, one at a time
//   and in the order of the events. A second `init` replaces the handlers for
//   every later event.
// - `connect` in blocking mode returns only when the attempt has ended: true
//   when the handshake succeeded, else false with a readable reason. A reason
//   may name the address's scheme and host, never its path or query (where
//   the relay key travels). An attempt gives up after 10 seconds, also while
//   its name lookup hangs. wss:// checks the server's certificate and name.
// - The connected handler runs once per successful attempt and the connect
//   failed handler once per attempt that fails on its own (one cut short by
//   `close` reports nothing). The disconnected handler runs once per
//   connection that was up and has ended, whichever side ended it, also when
//   the server goes away without a close frame.
// - Pings are answered. A received message larger than 1 MiB closes the
//   connection, which is then reported as a disconnect.
// - `close` may be called from any thread, also while another thread is
//   blocked in `connect`, which then returns false; it ends every connect call
//   that began before it, also one still setting up its attempt. Closing a
//   closed client is harmless. Called from outside the handlers, it returns
//   after the connection's events have been delivered; it waits neither for a
//   name lookup nor for the loading of certificates.
//
// Thread-safety: every operation may be called from any thread at any time,
// except the destructor, which must not run inside a handler.
#ifndef VANTOR_PLATFORM_WEBSOCKET_CLIENT_H_
#define VANTOR_PLATFORM_WEBSOCKET_CLIENT_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantor::platform {

// A ws:// or wss:// address taken apart. Texts are ASCII.
struct WebSocketAddress {
  bool secure = false;
  std::string host;  // without the brackets of an IPv6 literal
  std::uint16_t port = 0;
  std::string target;  // path and query, at least "/"; non-ASCII bytes percent-encoded
};

// Reads a GBK address "ws://host[:port][/path][?query]" (or wss://). The scheme
// is case-insensitive; the default ports are 80 and 443. Returns nothing for any
// other scheme, an empty host, a bad port, or a control character or blank
// anywhere (they could split the handshake's request lines).
std::optional<WebSocketAddress> parseWebSocketAddress(std::string_view gbkAddress);

// How the reason of a failed connect begins, by cause; a detail follows.
extern const std::string_view kWebSocketInvalidAddress;
extern const std::string_view kWebSocketResolveFailed;
extern const std::string_view kWebSocketConnectFailed;
extern const std::string_view kWebSocketTimedOut;
extern const std::string_view kWebSocketTlsFailed;
extern const std::string_view kWebSocketHandshakeFailed;
extern const std::string_view kWebSocketCutShort;

// Message types passed to the message handler. The numbers are those the
// relay link has always been given; the enum converts to them.
enum WebSocketMessageType : int {
  kWebSocketTextMessage = 1,
  kWebSocketBinaryMessage = 2,
};

// Connection states of `getConnectStatus`, numbered as they are reported.
enum WebSocketConnectStatus : int {
  kWebSocketNotConnected = -1,
  kWebSocketConnecting = 0,
  kWebSocketConnected = 1,
};

// What a backend's connection reports, from its network thread.
class WebSocketEvents {
 public:
  virtual ~WebSocketEvents() = default;
  virtual void onOpened() = 0;
  virtual void onOpenFailed(std::string gbkReason) = 0;
  virtual void onMessage(WebSocketMessageType messageType, std::string_view utf8) = 0;
  virtual void onClosed() = 0;
};

// One connection attempt and, when it succeeds, the connection: a network
// thread of its own that ends after exactly one of onOpenFailed or
// onOpened...onClosed. Each backend implements `start`.
class WebSocketConnection {
 public:
  // Upper bounds shared by both backends.
  static constexpr int kConnectTimeoutSeconds = 10;
  static constexpr std::size_t kMaxMessageBytes = 1 << 20;

  // Starts the attempt; `events` must outlive the connection.
  static std::unique_ptr<WebSocketConnection> start(WebSocketAddress address,
                                                    WebSocketEvents* events);

  // Ends the connection and waits for its thread.
  // REQUIRES: not called on the connection's own thread.
  virtual ~WebSocketConnection() = default;

  // Queues one text frame. Safe from any thread.
  virtual void sendText(std::string utf8) = 0;

  // Starts ending the attempt or the connection, without waiting. Safe from any
  // thread, also its own; later calls do nothing.
  virtual void shutdown() = 0;

  // True on the connection's own thread.
  virtual bool onOwnThread() const = 0;
};

class WebSocketClient final {
 public:
  using MessageHandler =
      std::function<void(WebSocketMessageType messageType, std::uintptr_t messageHandle)>;
  using EventHandler = std::function<void()>;

  WebSocketClient();
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Binds the four handlers (any may be empty); replaces earlier bindings.
  void init(MessageHandler onMessage, EventHandler onConnected, EventHandler onConnectFailed,
            EventHandler onDisconnected);

  // Connects to a ws:// or wss:// GBK address, closing any earlier connection
  // first. Blocking: returns whether it connected, with the reason of a
  // failure in `gbkReason` (when given). Not blocking: returns true once the
  // attempt has started; the handlers tell how it ends.
  bool connect(std::string_view gbkAddress, bool blocking, std::string* gbkReason);

  // Closes the connection or ends the attempt in progress.
  void close();

  WebSocketConnectStatus getConnectStatus() const;

  // The received message of `messageHandle` as GBK text; empty for a handle
  // other than that of the message handler now running.
  std::string getMessageText(std::uintptr_t messageHandle) const;

  // Sends a GBK text as one UTF-8 text frame. Returns false when not connected.
  bool sendTextTo(std::string_view gbkText);

 private:
  class Attempt;  // one connect call: its connection and what it reported
  struct Handlers;

  // Takes the current attempt away, cut short; the caller destroys it outside the lock.
  std::unique_ptr<Attempt> detachLocked();
  // Ends `attempt` and waits for its thread, or retires it when called on that thread.
  void destroy(std::unique_ptr<Attempt> attempt);

  // Called by an attempt's events, on its network thread.
  void attemptOpened(Attempt* attempt);
  void attemptFailed(Attempt* attempt, std::string gbkReason);
  void attemptClosed(Attempt* attempt);
  void deliverMessage(WebSocketMessageType messageType, std::string_view utf8);
  void runHandler(EventHandler Handlers::*which);
  std::shared_ptr<const Handlers> currentHandlers() const;

  mutable std::mutex mutex_;
  std::condition_variable attemptEnded_;
  std::unique_ptr<Attempt> current_;
  // Counts close calls, so that a connect still setting up sees one that came meanwhile.
  std::uint64_t closes_ = 0;
  // Attempts closed from their own thread, destroyed later by another one.
  std::vector<std::unique_ptr<Attempt>> retired_;
  std::atomic<WebSocketConnectStatus> status_{kWebSocketNotConnected};

  // Replaced whole by init; each event runs on the set it found.
  mutable std::mutex handlersMutex_;
  std::shared_ptr<const Handlers> handlers_;
};

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_WEBSOCKET_CLIENT_H_
