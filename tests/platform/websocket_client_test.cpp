/*
 * Runs the WebSocket client against a loopback server and checks connection states, handler calls,
 * text conversion and failure reasons, then tests the address parser on its own. Handlers may run
 * on the network thread, so EventRecorder turns them into counters and stored messages under one
 * mutex, and tests block in its waitFor until the expected event is there. The server side has its
 * own waits for handshakes, messages and departed clients. Plain literals hold GBK, the client's
 * side of a text, and u8 literals hold UTF-8, the form on the wire. A recorder must go away before
 * its client, because it closes and unbinds it.
 */
#include "platform/websocket_client.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/wait_for.h"
#include "support/websocket_test_server.h"

namespace vantor::platform {
namespace {

using testing::WebSocketTestServer;
using namespace std::chrono_literals;

// Gives the UTF-8 bytes of a u8 literal as a std::string, to compare with what the server received
// or to have it send them.
std::string utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

bool startsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Binds the four handlers of a client and records what they see.
class EventRecorder {
 public:
  // The text is kept as getMessageText returned it, since the handle is of no use after the
  // handler.
  struct Message {
    int type;
    std::string gbk;
  };

  explicit EventRecorder(WebSocketClient& client) : client_(client) { bind(); }
  // The client outlives the recorder: deliver its last events, then unbind.
  ~EventRecorder() {
    client_.close();
    client_.init(nullptr, nullptr, nullptr, nullptr);
  }

  // Kept apart from the constructor so that a test can install other handlers and then hand the
  // client back to the recorder. Counts and messages collected so far are kept.
  void bind() {
    client_.init([this](int type, std::uintptr_t handle) { onMessage(type, handle); },
                 [this] { count(connected_); }, [this] { count(connectFailed_); },
                 [this] { count(disconnected_); });
  }

  // Runs inside the message handler, before the text is fetched.
  std::function<void()> duringMessage;

  // The predicate is called with mutex_ held, and std::mutex is not recursive, so it may use only
  // the accessors ending in Locked; connected() or messages() would lock a second time. Returns
  // false if the time runs out first.
  template <class Predicate>
  bool waitFor(Predicate predicate, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return predicate(*this); });
  }

  int connected() const { return read(connected_); }
  int connectFailed() const { return read(connectFailed_); }
  int disconnected() const { return read(disconnected_); }
  // Returns a copy, so a test can look through it while the network thread goes on adding
  // messages.
  std::vector<Message> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::uintptr_t lastHandle() const {
    std::lock_guard lock(mutex_);
    return lastHandle_;
  }

  // For waitFor predicates, which run under the lock.
  int connectedLocked() const { return connected_; }
  int connectFailedLocked() const { return connectFailed_; }
  int disconnectedLocked() const { return disconnected_; }
  std::size_t messageCountLocked() const { return messages_.size(); }

 private:
  // The hook and the text fetch both run without mutex_, so a hook may close the client or call
  // lastHandle() without locking itself out. The message is stored last, so a waitFor that sees it
  // knows the hook has finished.
  void onMessage(int type, std::uintptr_t handle) {
    if (duringMessage)
      duringMessage();
    // Fetched after the hook on purpose: a text must still be readable when the hook has closed
    // the connection.
    std::string text = client_.getMessageText(handle);
    std::lock_guard lock(mutex_);
    messages_.push_back({type, std::move(text)});
    lastHandle_ = handle;
    changed_.notify_all();
  }
  // Takes a reference to one of the three counters and changes it under the lock, so that a
  // waiting predicate cannot miss the change.
  void count(int& counter) {
    std::lock_guard lock(mutex_);
    ++counter;
    changed_.notify_all();
  }
  int read(const int& counter) const {
    std::lock_guard lock(mutex_);
    return counter;
  }

  WebSocketClient& client_;
  // Mutable because the const accessors lock it too.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int connected_ = 0, connectFailed_ = 0, disconnected_ = 0;
  std::vector<Message> messages_;
  std::uintptr_t lastHandle_ = 0;
};

class WebSocketClientTest : public ::testing::Test {
 protected:
  // Each call expects one more handshake on the same server. A reconnect thus waits for a total of
  // two and is not satisfied by the first connection's handshake.
  void connectToServer(std::string_view target = "/") {
    std::string reason;
    ASSERT_TRUE(client_.connect(server_.address(target), true, &reason)) << reason;
    ASSERT_TRUE(server_.waitForHandshakes(++handshakes_));
  }

  // The order of these members matters: they are destroyed in reverse, so the recorder closes and
  // unbinds the client first, then the client goes, and the server is last.
  WebSocketTestServer server_;
  WebSocketClient client_;
  EventRecorder events_{client_};
  int handshakes_ = 0;
};

TEST_F(WebSocketClientTest, ConnectsWithTheWholeAddressAndClosesOnce) {
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketNotConnected);
  connectToServer("/relay?key=AbC123");
  EXPECT_EQ(server_.lastTarget(), "/relay?key=AbC123");
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketConnected);
  // The handler runs on the network thread, possibly after connect returned.
  EXPECT_TRUE(events_.waitFor([](auto& e) { return e.connectedLocked() == 1; }));

  client_.close();
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketNotConnected);
  // Delivered before close returned.
  EXPECT_EQ(events_.disconnected(), 1);
  EXPECT_TRUE(server_.waitForClientGone());
  // A second close must not deliver a second disconnected event.
  client_.close();
  EXPECT_EQ(events_.disconnected(), 1);
  EXPECT_EQ(events_.connectFailed(), 0);
  EXPECT_FALSE(client_.sendTextTo("after close"));
}

TEST_F(WebSocketClientTest, ClosingANeverConnectedClientIsHarmless) {
  client_.close();
  client_.close();
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketNotConnected);
  EXPECT_EQ(events_.disconnected(), 0);
}

TEST_F(WebSocketClientTest, ChineseTextsRoundTripBetweenGbkAndUtf8) {
  connectToServer();
  ASSERT_TRUE(client_.sendTextTo("记录 123456：后端状态"));
  EXPECT_EQ(server_.nextMessage(), utf8(u8"记录 123456：后端状态"));

  server_.sendText(utf8(u8"{\"msg\":\"发送文本，中文测试\"}"));
  // These are traditional characters, which GBK holds although the smaller GB2312 does not.
  server_.sendText(utf8(u8"中转服务器：連線"));
  // An empty text is a message like any other and must reach the handler, so three messages are
  // awaited.
  server_.sendText("");
  ASSERT_TRUE(events_.waitFor([](auto& e) { return e.messageCountLocked() == 3; }));
  std::vector<EventRecorder::Message> messages = events_.messages();
  EXPECT_EQ(messages[0].type, kWebSocketTextMessage);
  EXPECT_EQ(messages[0].gbk, "{\"msg\":\"发送文本，中文测试\"}");
  EXPECT_EQ(messages[1].gbk, "中转服务器：連線");
  EXPECT_EQ(messages[2].gbk, "");
}

TEST_F(WebSocketClientTest, MessageTextIsOnlyAvailableInsideItsHandler) {
  connectToServer();
  server_.sendBinary("bin");
  ASSERT_TRUE(events_.waitFor([](auto& e) { return e.messageCountLocked() == 1; }));
  EXPECT_EQ(events_.messages()[0].type, kWebSocketBinaryMessage);
  EXPECT_EQ(events_.messages()[0].gbk, "bin");
  // The handler for this handle has returned, so its text is gone; an unknown handle such as 0
  // likewise gives an empty string.
  EXPECT_EQ(client_.getMessageText(events_.lastHandle()), "");
  EXPECT_EQ(client_.getMessageText(0), "");

  WebSocketClient other;
  std::string fromOther = "unset";
  // Runs while the first client is inside its handler, and asks a second client that has no
  // message at all. lastHandle() still gives the previous message's handle here, because onMessage
  // records the new one only after the hook. The start value "unset" shows that the hook really
  // ran.
  events_.duringMessage = [&] { fromOther = other.getMessageText(events_.lastHandle() + 1); };
  server_.sendText("x");
  ASSERT_TRUE(events_.waitFor([](auto& e) { return e.messageCountLocked() == 2; }));
  EXPECT_EQ(events_.messages()[1].gbk, "x");
  EXPECT_EQ(fromOther, "");
}

TEST_F(WebSocketClientTest, ConcurrentSendsArriveWhole) {
  connectToServer();
  constexpr int kThreads = 4;
  constexpr int kPerThread = 150;
  // A set, because the order between the sending threads is not fixed. All 600 texts differ, so a
  // lost or damaged one makes the sets unequal, and so does one received twice in place of
  // another.
  std::set<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      // The thread and message numbers make each text unique, and the tail grows from 200 to 349
      // characters, so pieces of two mixed messages would not match an expected text.
      expected.insert(utf8(u8"线程") + std::to_string(t) + utf8(u8"，第") + std::to_string(i) +
                      std::string(200 + i, 'x'));
    }
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kPerThread; ++i) {
        client_.sendTextTo("线程" + std::to_string(t) + "，第" + std::to_string(i) +
                           std::string(200 + i, 'x'));
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  std::set<std::string> received;
  for (int i = 0; i < kThreads * kPerThread; ++i) {
    std::optional<std::string> message = server_.nextMessage();
    // Stops at the first missing message rather than sitting through a wait for each of the
    // others.
    ASSERT_TRUE(message) << "after " << i;
    received.insert(*message);
  }
  EXPECT_EQ(received, expected);
}

TEST_F(WebSocketClientTest, ServerSideEndsAreOneDisconnectEach) {
  connectToServer();
  server_.closeClient();
  ASSERT_TRUE(events_.waitFor([](auto& e) { return e.disconnectedLocked() == 1; }));
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketNotConnected);

  // The heartbeat reconnects the same client.
  connectToServer();
  server_.dropClient();  // no close frame
  // The counts run on across connections, so the second end brings the total to two.
  ASSERT_TRUE(events_.waitFor([](auto& e) { return e.disconnectedLocked() == 2; }));
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketNotConnected);
  // The connection has already ended, so this close must not add a third event.
  client_.close();
  EXPECT_EQ(events_.disconnected(), 2);
  EXPECT_EQ(events_.connected(), 2);
}

TEST_F(WebSocketClientTest, ServerGoingAwayIsADisconnect) {
  // A server of its own, because the test has to destroy it while the client is still connected;
  // the fixture's server_ lives until the end.
  auto server = std::make_unique<WebSocketTestServer>();
  std::string reason;
  ASSERT_TRUE(client_.connect(server->address(), true, &reason)) << reason;
  server.reset();
  ASSERT_TRUE(events_.waitFor([](auto& e) { return e.disconnectedLocked() == 1; }));
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketNotConnected);
}

TEST_F(WebSocketClientTest, TooLargeMessageClosesTheConnection) {
  connectToServer();
  // The limit itself is still allowed: exactly kMaxMessageBytes arrives whole.
  server_.sendText(std::string(WebSocketConnection::kMaxMessageBytes, 'a'));
  ASSERT_TRUE(events_.waitFor([](auto& e) { return e.messageCountLocked() == 1; }));
  EXPECT_EQ(events_.messages()[0].gbk.size(), WebSocketConnection::kMaxMessageBytes);

  // One byte more ends the connection, and no part of the text is delivered, so the message count
  // stays at one.
  server_.sendText(std::string(WebSocketConnection::kMaxMessageBytes + 1, 'b'));
  ASSERT_TRUE(events_.waitFor([](auto& e) { return e.disconnectedLocked() == 1; }));
  EXPECT_EQ(events_.messages().size(), 1u);
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketNotConnected);
}

TEST_F(WebSocketClientTest, AnswersPings) {
  connectToServer();
  EXPECT_TRUE(server_.ping());
#if !defined(_WIN32)
  // Wine's WinHTTP drops the connection (close 1006) on a ping with a
  // payload, which servers send by default: Wine's fault, so only here.
  EXPECT_TRUE(server_.pingWith("keep-alive 1"));
#endif
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketConnected);
}

TEST_F(WebSocketClientTest, SecondInitReplacesTheHandlers) {
  int firstConnected = 0;
  // Installed after the recorder's handlers and then replaced by them again, so firstConnected
  // must stay at zero.
  client_.init(
      nullptr, [&] { ++firstConnected; }, nullptr, nullptr);
  events_.bind();
  connectToServer();
  server_.sendText("hi");
  ASSERT_TRUE(events_.waitFor([](auto& e) { return e.messageCountLocked() == 1; }));
  EXPECT_EQ(firstConnected, 0);
  EXPECT_EQ(events_.connected(), 1);

  client_.init(nullptr, nullptr, nullptr, nullptr);  // empty handlers are allowed
  server_.sendText("unheard");
  client_.close();
  // With empty handlers in place neither the text nor the end of the connection reaches the
  // recorder, so its numbers stay as they were.
  EXPECT_EQ(events_.disconnected(), 0);
  EXPECT_EQ(events_.messages().size(), 1u);
}

TEST_F(WebSocketClientTest, CloseInsideTheMessageHandler) {
  connectToServer();
  // This close is called from within the handler, so it cannot wait for that handler to return.
  // onMessage fetches the text afterwards and must still get "bye".
  events_.duringMessage = [this] { client_.close(); };
  server_.sendText("bye");
  ASSERT_TRUE(events_.waitFor([](auto& e) { return e.disconnectedLocked() == 1; }));
  EXPECT_EQ(events_.messages()[0].gbk, "bye");
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketNotConnected);
  // Cleared before the reconnect, or a message on the new connection would close that one as well.
  events_.duringMessage = nullptr;
  connectToServer();  // the retired connection does not disturb the next one
  EXPECT_EQ(client_.getConnectStatus(), kWebSocketConnected);
}

// Two failing servers are left out here for Wine's sake (Wine's faults, not
// the client's): Wine's WinHTTP accepts a wrong Sec-WebSocket-Accept, and a
// partial response head followed by a stall with a receive time-out crashes
// inside Wine's winhttp.dll. The silent server below sends no head at all.
TEST(WebSocketClientFailureTest, FailedConnectsGiveAReason) {
  std::string refusedAddress;
  {
    // Started only to obtain an address; once the block ends nothing listens there and a connect
    // is refused.
    WebSocketTestServer gone;
    refusedAddress = gone.address();
  }
  WebSocketTestServer rejecting(WebSocketTestServer::Behaviour::kRejectHandshake);
  struct Case {
    std::string address;
    std::string_view reasonStart;
  };
  // One case for a refused connection, one for a rejected handshake and four for addresses that
  // never get as far as the network, such as port 99999, which is above 65535.
  const Case cases[] = {
      {refusedAddress, kWebSocketConnectFailed},
      {rejecting.address("/relay"), kWebSocketHandshakeFailed},
      {"json 解析失败", kWebSocketInvalidAddress},
      {"", kWebSocketInvalidAddress},
      {"http://127.0.0.1/", kWebSocketInvalidAddress},
      {"ws://127.0.0.1:99999/", kWebSocketInvalidAddress},
  };
  WebSocketClient client;
  EventRecorder events(client);
  int failures = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    std::string reason;
    EXPECT_FALSE(client.connect(c.address, true, &reason));
    EXPECT_TRUE(startsWith(reason, c.reasonStart)) << reason;
    // An empty address has nothing that could be shown after the fixed start.
    if (!c.address.empty()) {
      // A readable detail, not only an error number.
      std::string detail = reason.substr(c.reasonStart.size());
      // At least one character must be something other than a digit, a bracket or a space, so a
      // detail like " (123)" alone would fail.
      EXPECT_NE(detail.find_first_not_of("0123456789() "), std::string::npos) << reason;
    }
    EXPECT_EQ(client.getConnectStatus(), kWebSocketNotConnected);
    // One client serves all cases, so the failure count is a running total: the third case waits
    // for three.
    EXPECT_TRUE(events.waitFor([&](auto& e) { return e.connectFailedLocked() == failures + 1; }));
    ++failures;
  }
  EXPECT_EQ(events.connected(), 0);
}

// The relay link appends its key to the address and logs the reason.
TEST(WebSocketClientFailureTest, InvalidAddressReasonsHoldNoPathOrQuery) {
  struct Case {
    std::string address;
    std::string shown;  // what the reason may show after its start
  };
  // Scheme, host and port may be shown, but user information, path and query may not. The tab
  // inside a host comes out as a question mark, and a text that does not start with a scheme is
  // not shown at all, even if "://" turns up later in its query.
  const Case cases[] = {
      {"ws://127.0.0.1:99999/SECRETPATH?key=SECRETKEY", "ws://127.0.0.1:99999"},
      {"ws://127.0.0.1:8080/a b/SECRETPATH?key=SECRETKEY", "ws://127.0.0.1:8080"},
      {"ws://127.0.0.1/SECRETPATH\x01?key=SECRETKEY", "ws://127.0.0.1"},
      {"ws://主机/SECRETPATH?key=SECRETKEY", "ws://主机"},
      {"http://relay.example.com/SECRETPATH?key=SECRETKEY", "http://relay.example.com"},
      {"ws://user:SECRETKEY@h:1/SECRETPATH", "ws://h:1"},
      {"ws://h\tx?key=SECRETKEY", "ws://h?x"},
      {"json 解析失败?key=SECRETKEY", ""},
      {"SECRETPATH?key=SECRETKEY://h", ""},
  };
  WebSocketClient client;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    std::string reason;
    EXPECT_FALSE(client.connect(c.address, true, &reason));
    ASSERT_TRUE(startsWith(reason, kWebSocketInvalidAddress)) << reason;
    EXPECT_EQ(reason.find("SECRET"), std::string::npos) << reason;
    // An empty shown makes no demand on the rest of the reason; such a case checks only that
    // nothing secret is in it.
    if (!c.shown.empty()) {
      EXPECT_EQ(reason.substr(kWebSocketInvalidAddress.size()), c.shown);
    }
  }
}

TEST(WebSocketClientFailureTest, CloseEndsABlockingConnect) {
  // This server accepts the connection but does not answer the handshake, so the connect stays
  // blocked until close() or its own time limit ends it.
  WebSocketTestServer silent(WebSocketTestServer::Behaviour::kSilent);
  WebSocketClient client;
  EventRecorder events(client);
  bool connected = true;
  std::string reason;
  std::thread connecting([&] { connected = client.connect(silent.address(), true, &reason); });
  // The attempt is registered and the server has its connection, so it is in
  // its handshake (the server may accept before the client marks itself).
  EXPECT_TRUE(testing::waitFor([&] { return client.getConnectStatus() == kWebSocketConnecting; }));
  EXPECT_TRUE(silent.waitForConnections(1));
  auto before = std::chrono::steady_clock::now();
  client.close();
  connecting.join();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_FALSE(connected);
  EXPECT_EQ(reason, kWebSocketCutShort);
  EXPECT_EQ(client.getConnectStatus(), kWebSocketNotConnected);
  // A connect cut short by close() is reported to its caller through the reason and fires neither
  // the failed nor the connected handler.
  EXPECT_EQ(events.connectFailed(), 0);
  EXPECT_EQ(events.connected(), 0);
}

// A close that comes while a connect is still setting up (here: while it ends
// the earlier connection, whose disconnected handler holds it) ends that
// connect too, instead of being lost.
TEST(WebSocketClientFailureTest, CloseBeforeTheAttemptIsRegisteredIsNotLost) {
  WebSocketTestServer server;
  WebSocketTestServer silent(WebSocketTestServer::Behaviour::kSilent);
  WebSocketClient client;
  std::mutex mutex;
  std::condition_variable changed;
  bool inHandler = false, closed = false;
  // Holds up the network side when the first connection ends. The second connect is then stuck in
  // its setup, which gives close() a known moment to arrive. The limit of 20 seconds keeps a
  // failed test from hanging.
  client.init(nullptr, nullptr, nullptr, [&] {
    std::unique_lock lock(mutex);
    inHandler = true;
    changed.notify_all();
    changed.wait_for(lock, 20s, [&] { return closed; });
  });
  std::string reason;
  ASSERT_TRUE(client.connect(server.address(), true, &reason)) << reason;

  bool connected = true;
  std::thread connecting([&] { connected = client.connect(silent.address(), true, &reason); });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return inHandler; }));
  }
  // Comes before closed is set, so close() has to return while the handler is still held.
  client.close();
  {
    std::lock_guard lock(mutex);
    closed = true;
    changed.notify_all();
  }
  connecting.join();
  EXPECT_FALSE(connected);
  EXPECT_EQ(reason, kWebSocketCutShort);
  EXPECT_EQ(client.getConnectStatus(), kWebSocketNotConnected);
  // The handler refers to locals declared after the client, which are destroyed before it, so it
  // must be unbound here.
  client.init(nullptr, nullptr, nullptr, nullptr);
}

TEST(WebSocketClientFailureTest, NonBlockingConnectReportsThroughHandlers) {
  WebSocketTestServer server;
  WebSocketClient client;
  EventRecorder events(client);
  // With false as the second argument, true means only that the attempt has begun; the result
  // comes through a handler. The reason may be null.
  EXPECT_TRUE(client.connect(server.address(), false, nullptr));
  ASSERT_TRUE(events.waitFor([](auto& e) { return e.connectedLocked() == 1; }));
  EXPECT_EQ(client.getConnectStatus(), kWebSocketConnected);
}

TEST(WebSocketAddressTest, ReadsTheParts) {
  struct Case {
    std::string text;
    bool secure;
    std::string host;
    std::uint16_t port;
    std::string target;
  };
  // The scheme ignores case and sets the default port, 443 for wss and 80 for ws. A missing path
  // becomes "/", also in front of a bare query, and the brackets of an IPv6 host and the fragment
  // are dropped. Characters outside ASCII are turned from GBK into UTF-8 and percent-encoded, so 路
  // becomes %E8%B7%AF.
  const Case cases[] = {
      {"ws://127.0.0.1:8080/ws?key=abc", false, "127.0.0.1", 8080, "/ws?key=abc"},
      {"WSS://relay.example.com", true, "relay.example.com", 443, "/"},
      {"ws://h?key=1", false, "h", 80, "/?key=1"},
      {"ws://[::1]:9000/a", false, "::1", 9000, "/a"},
      {"ws://h/路径?键=值#frag", false, "h", 80, "/%E8%B7%AF%E5%BE%84?%E9%94%AE=%E5%80%BC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<WebSocketAddress> address = parseWebSocketAddress(c.text);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->secure, c.secure);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->target, c.target);
  }
}

TEST(WebSocketAddressTest, RejectsWhatIsNoWebSocketAddress) {
  // Ports must lie between 1 and 65535, so 0 and 65536 both fail, as do an empty port and one with
  // a letter. Spaces and line breaks would corrupt the request line, and a host outside ASCII is
  // refused although a path may hold such characters.
  for (std::string text : {"", "ws://", "ws://:80/", "ftp://h/", "ws:/h", "ws://h:0/",
                           "ws://h:65536/", "ws://h:/", "ws://h:8a/", "ws://h/a b",
                           "ws://h/a\r\nX: y", "ws://user@h/", "ws://[::1/", "ws://主机/"}) {
    EXPECT_FALSE(parseWebSocketAddress(text)) << text;
  }
}

}  // namespace
}  // namespace vantor::platform
