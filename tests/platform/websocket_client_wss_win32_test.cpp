// wss:// on the Windows backend: WinHTTP trusts only the system's store, so the
// test authority of a TLS front (a fresh one per run) goes into the Wine
// prefix's CurrentUser Root store, with certificate checks on.
#if defined(_WIN32)

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/websocket_client.h"
#include "support/tls_front.h"
#include "support/wait_for.h"
#include "support/websocket_test_server.h"

namespace vantor::platform {
namespace {

using testing::TlsFront;
using testing::TrustedAuthority;
using testing::WebSocketTestServer;

std::string utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

// One authority for the whole suite: Wine's chain engine may read the Root
// store only once per process.
class WebSocketClientWin32TlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new WebSocketTestServer();
    front_ = new TlsFront(server_->port());
    authority_ = new TrustedAuthority(*front_);
  }
  static void TearDownTestSuite() {
    delete authority_;
    delete front_;
    delete server_;
  }
  void SetUp() override {
    ASSERT_TRUE(front_->ready());
    ASSERT_TRUE(authority_->installed());
  }

  static std::string address(std::string_view host, std::string_view target) {
    return "wss://" + std::string(host) + ":" + std::to_string(front_->port()) +
           std::string(target);
  }

  static WebSocketTestServer* server_;
  static TlsFront* front_;
  static TrustedAuthority* authority_;
};

WebSocketTestServer* WebSocketClientWin32TlsTest::server_ = nullptr;
TlsFront* WebSocketClientWin32TlsTest::front_ = nullptr;
TrustedAuthority* WebSocketClientWin32TlsTest::authority_ = nullptr;

TEST_F(WebSocketClientWin32TlsTest, ConnectsToATrustedServerAndCarriesTextsBothWays) {
  WebSocketClient client;
  std::mutex lock;
  std::string received;
  std::atomic<bool> arrived{false};
  client.init(
      [&](int, std::uintptr_t handle) {
        std::lock_guard guard(lock);
        received = client.getMessageText(handle);
        arrived = true;
      },
      nullptr, nullptr, nullptr);
  std::string reason;
  ASSERT_TRUE(client.connect(address("localhost", "/relay?key=Cz_123456"), true, &reason))
      << reason;
  EXPECT_EQ(client.getConnectStatus(), kWebSocketConnected);
  EXPECT_EQ(server_->lastTarget(), "/relay?key=Cz_123456");
  EXPECT_TRUE(client.sendTextTo("心跳"));
  EXPECT_EQ(server_->nextMessage(), utf8(u8"心跳"));
  server_->sendText(utf8(u8"{\"code\":\"7\",\"Group\":\"群\"}"));
  EXPECT_TRUE(testing::waitFor([&] { return arrived.load(); }));
  {
    std::lock_guard guard(lock);
    EXPECT_EQ(received, "{\"code\":\"7\",\"Group\":\"群\"}");  // GBK
  }
  client.close();
  EXPECT_EQ(client.getConnectStatus(), kWebSocketNotConnected);
}

TEST_F(WebSocketClientWin32TlsTest, RefusesAnUntrustedAuthorityAndAWrongName) {
  WebSocketTestServer otherServer;
  TlsFront stranger(otherServer.port());  // its authority is in no store
  ASSERT_TRUE(stranger.ready());
  struct Case {
    std::string what;
    std::string address;
  };
  const Case cases[] = {
      {"untrusted", "wss://localhost:" + std::to_string(stranger.port()) + "/"},
      // The certificate names localhost only.
      {"wrong name", address("127.0.0.1", "/")},
  };
  for (const Case& c : cases) {
    WebSocketClient client;
    std::string reason;
    EXPECT_FALSE(client.connect(c.address, true, &reason)) << c.what;
    EXPECT_EQ(reason.compare(0, kWebSocketTlsFailed.size(), kWebSocketTlsFailed), 0)
        << c.what << ": " << reason;
    EXPECT_EQ(client.getConnectStatus(), kWebSocketNotConnected) << c.what;
  }
}

}  // namespace
}  // namespace vantor::platform

#endif  // _WIN32
