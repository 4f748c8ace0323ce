#include "core/refresh_request.h"

#include <gtest/gtest.h>

#include "core/program_globals.h"
#include "json/script_json.h"
#include "support/websocket_test_server.h"

namespace vantor::core {
namespace {

TEST(RefreshRequestTest, FourStringMembersInOrder) {
  EXPECT_EQ(refreshRequestText("10001", "123456", "102030"),
            R"({"code":"100","Uin":"10001","Group":"123456","AppID":"102030"})");
  // Texts of numbers stay strings; texts the relay sent are kept as they are.
  json::ScriptJson request;
  ASSERT_TRUE(request.parse(R"({"Uin":10001,"Group":1.50,"AppID":"a\"b"})"));
  EXPECT_EQ(refreshRequestText(request.getText("Uin"), request.getText("Group"),
                               request.getText("AppID")),
            R"({"code":"100","Uin":"10001","Group":"1.5","AppID":"a\"b"})");
}

TEST(RefreshRequestTest, GoesToTheRelayServerAsOneTextFrame) {
  vantor::testing::WebSocketTestServer server;
  std::string reason;
  ASSERT_TRUE(relayClient().connect(server.address("/relay"), true, &reason)) << reason;
  sendRefreshRequest("10001", "123456", "102030");
  EXPECT_EQ(server.nextMessage(),
            R"({"code":"100","Uin":"10001","Group":"123456","AppID":"102030"})");
  relayClient().close();
  // Without a link the request is lost quietly.
  sendRefreshRequest("10001", "123456", "102030");
}

}  // namespace
}  // namespace vantor::core
