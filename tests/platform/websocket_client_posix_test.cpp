// wss:// against the loopback server on the native backend, whose trust is
// the test hook (the Windows backend's is websocket_client_wss_win32_test.cpp).
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <string>

#include "platform/websocket_client.h"
#include "support/websocket_test_server.h"
#include "support/websocket_test_server_certs.h"

namespace vantor::platform {
namespace {

using testing::WebSocketTestServer;

std::string utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

class WebSocketClientPosixTlsTest : public ::testing::Test {
 protected:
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
  for (const char* certificate :
       {testing::kUntrustedServerCertificate, testing::kWrongNameServerCertificate}) {
    WebSocketTestServer server(WebSocketTestServer::Behaviour::kWebSocket, tls(certificate));
    WebSocketClient client;
    std::string reason;
    EXPECT_FALSE(client.connect(server.address(), true, &reason));
    EXPECT_EQ(reason.compare(0, kWebSocketTlsFailed.size(), kWebSocketTlsFailed), 0) << reason;
    EXPECT_EQ(client.getConnectStatus(), kWebSocketNotConnected);
  }
}

TEST(WebSocketClientPosixTest, RejectsAnAuthorityThatIsNoCertificate) {
  EXPECT_FALSE(trustWebSocketCertificateAuthority("not a certificate"));
}

}  // namespace
}  // namespace vantor::platform

#endif  // !_WIN32
