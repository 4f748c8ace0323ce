// wss:// against the loopback server on the native backend, whose trust is
// the test hook (the Windows backend's is websocket_client_wss_win32_test.cpp).
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/websocket_client.h"
#include "platform/websocket_client_testing.h"
#include "support/websocket_test_server.h"
#include "support/websocket_test_server_certs.h"

namespace vantor::platform {
namespace {

using testing::WebSocketTestServer;

// A u8 literal consists of char8_t since C++20 and no longer converts to std::string. The cast
// keeps its bytes, so the result is UTF-8, whereas the plain literals here go to the client as
// GBK.
std::string utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

class WebSocketClientPosixTlsTest : public ::testing::Test {
 protected:
  // The authority has to be registered before the first connect of the suite, and once is enough
  // for all its tests.
  static void SetUpTestSuite() {
    ASSERT_TRUE(trustWebSocketCertificateAuthority(testing::kTestAuthorityCertificate));
  }

  static WebSocketTestServer::Tls tls(const char* certificate) {
    return {certificate, testing::kServerPrivateKey};
  }
};

TEST_F(WebSocketClientPosixTlsTest, ConnectsToATrustedServerAndCarriesTexts) {
  WebSocketTestServer server(WebSocketTestServer::Behaviour::kWebSocket,
                             tls(testing::kTrustedServerCertificate));
  WebSocketClient client;
  std::string received;
  client.init([&](int, std::uintptr_t handle) { received = client.getMessageText(handle); },
              nullptr, nullptr, nullptr);
  std::string reason;
  ASSERT_TRUE(client.connect(server.address("/relay?key=k"), true, &reason)) << reason;
  EXPECT_TRUE(client.sendTextTo("心跳"));
  EXPECT_EQ(server.nextMessage(), utf8(u8"心跳"));
  EXPECT_EQ(server.lastTarget(), "/relay?key=k");
  client.close();
}

TEST_F(WebSocketClientPosixTlsTest, RefusesCertificatesThatDoNotCheckOut) {
  // Both certificates must end in the same kind of reason, whichever check they fail.
  for (const char* certificate :
       {testing::kUntrustedServerCertificate, testing::kWrongNameServerCertificate}) {
    WebSocketTestServer server(WebSocketTestServer::Behaviour::kWebSocket, tls(certificate));
    WebSocketClient client;
    std::string reason;
    EXPECT_FALSE(client.connect(server.address(), true, &reason));
    // Only the start is compared, because details may follow the fixed text.
    EXPECT_EQ(reason.compare(0, kWebSocketTlsFailed.size(), kWebSocketTlsFailed), 0) << reason;
    EXPECT_EQ(client.getConnectStatus(), kWebSocketNotConnected);
  }
}

// A name lookup that hangs until the test lets it go (or a safety limit passes).
struct HangingLookup {
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  bool released = false;

  // Counts itself in before it waits, so waitForStarts sees a lookup that is really under way. The
  // wait gives up the mutex, which lets further lookups enter and release() get through.
  void waitForRelease() {
    std::unique_lock lock(mutex);
    ++started;
    changed.notify_all();
    // The predicate also covers a release that came first: a lookup entering after release()
    // returns at once.
    changed.wait_for(lock, std::chrono::seconds(40), [&] { return released; });
  }
  // The count is a total since the fixture was made, not the number of lookups now waiting, as
  // started never goes down.
  bool waitForStarts(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return started >= count; });
  }
  // Reports a call of release() and nothing else; a lookup that runs into its time limit leaves
  // this false.
  bool isReleased() {
    std::lock_guard lock(mutex);
    return released;
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

class WebSocketClientLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda owns a share of the state, so a lookup that is still blocked after its connect
    // gave up can use the mutex even when the fixture is gone.
    ASSERT_TRUE(
        replaceWebSocketNameLookup([hanging = hanging_](const std::string& host, std::uint16_t) {
          if (host == "relay.test")
            return std::vector<std::string>{"127.0.0.1"};
          if (host == "hanging.test")
            hanging->waitForRelease();
          // An empty list stands for a name that did not resolve. hanging.test ends here too once
          // it is let go.
          return std::vector<std::string>{};
        }));
  }
  void TearDown() override {
    // Wakes the lookups that abandoned connects left behind, which would otherwise stay until the
    // limit in waitForRelease.
    hanging_->release();
    replaceWebSocketNameLookup(nullptr);
  }

  std::shared_ptr<HangingLookup> hanging_ = std::make_shared<HangingLookup>();
};

TEST_F(WebSocketClientLookupTest, ConnectsThroughTheLookupOrReportsItsFailure) {
  WebSocketTestServer server;
  WebSocketClient client;
  std::string reason;
  EXPECT_TRUE(
      client.connect("ws://relay.test:" + std::to_string(server.port()) + "/r", true, &reason))
      << reason;
  ASSERT_TRUE(server.waitForHandshakes(1));
  EXPECT_EQ(server.lastTarget(), "/r");
  EXPECT_FALSE(client.connect("ws://unknown.test/", true, &reason));
  EXPECT_EQ(reason.compare(0, kWebSocketResolveFailed.size(), kWebSocketResolveFailed), 0)
      << reason;
}

TEST_F(WebSocketClientLookupTest, TheDeadlineDoesNotWaitForAHangingLookup) {
  WebSocketClient client;
  std::string reason;
  // A lookup that ran its course would give an empty list and so a resolve failure; the time-out
  // reason therefore shows that the connect's own deadline came first.
  EXPECT_FALSE(client.connect("ws://hanging.test/", true, &reason));
  EXPECT_FALSE(hanging_->isReleased());
  EXPECT_EQ(reason.compare(0, kWebSocketTimedOut.size(), kWebSocketTimedOut), 0) << reason;
  EXPECT_EQ(client.getConnectStatus(), kWebSocketNotConnected);
}

// The close may come before or after the connect has registered its attempt;
// neither it nor the connect waits for the lookup.
TEST_F(WebSocketClientLookupTest, CloseDuringAHangingLookupEndsTheConnectAtOnce) {
  WebSocketClient client;
  // Earlier lookups stay blocked, so round 3 waits for a total of three starts, and up to ten
  // lookups may hang together by the last round.
  for (int round = 1; round <= 10; ++round) {
    // Starts as true, so the check below proves that the thread stored a result.
    bool connected = true;
    std::string reason;
    // wss:// loads the system's certificates on the way, before the lookup.
    std::string address = round % 2 == 0 ? "wss://hanging.test/?key=k" : "ws://hanging.test/";
    std::thread connecting([&] { connected = client.connect(address, true, &reason); });
    ASSERT_TRUE(hanging_->waitForStarts(round));
    client.close();
    connecting.join();
    EXPECT_FALSE(hanging_->isReleased());
    EXPECT_FALSE(connected);
    EXPECT_EQ(reason, kWebSocketCutShort);
    EXPECT_EQ(client.getConnectStatus(), kWebSocketNotConnected);
  }
}

TEST(WebSocketClientPosixTest, RejectsAnAuthorityThatIsNoCertificate) {
  EXPECT_FALSE(trustWebSocketCertificateAuthority("not a certificate"));
}

}  // namespace
}  // namespace vantor::platform

#endif  // !_WIN32
