// The relay road end to end on the cz host: a click in an unbound group puts
// it on the pending list and records its reply context; a relay request with
// fs 无限 binds the number to it and sends into it as a reply to the click.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "harness/build_paths.h"
#include "harness/plugin_scenario.h"

namespace vantor::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kOpenid = "GROUPOPENID_E2E";

class RelayRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (pluginLibrary().empty())
      GTEST_SKIP() << "this build has no plugin library";
    ASSERT_TRUE(run_.ready());
    ASSERT_TRUE(run_.connect());
    host().setReply(2, "ROBOT1.0");
    host().setReply(36, "ROBOT1.0");
  }
  void TearDown() override {
    if (!pluginLibrary().empty())
      run_.host().disable();
  }

  HostProcess& host() { return run_.host(); }

  // A button click in the group, through the host's event export.
  void click() {
    const EntryResult result = host().call(
        "cz_通常事件",
        {host().robotKey(), "", std::string(kOpenid), "", "", "INTERACTION_CREATE", ""});
    ASSERT_TRUE(result.ok) << result.error;
  }

  PluginScenario run_{HostFlavour::kCz};
};

TEST_F(RelayRoadTest, TextAfterAClickIsBoundSeamlesslyAndSentAsItsReply) {
  click();
  run_.relay().send(u8text(
      u8R"({"AppID":"102030","code":"3","Group":"5","Uin":"10001","fs":"无限","msg_type":"0","content":"xOO6ww==","pic_url":"http://127.0.0.1:9/p.png"})"));
  const std::optional<HostCall> sent =
      host().waitForCall([](const HostCall& call) { return call.number() == 2; }, 10s);
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->field(2), kOpenid);
  EXPECT_EQ(sent->field(3), "你好");
  EXPECT_EQ(sent->field(4), "http://127.0.0.1:9/p.png");
  EXPECT_EQ(sent->field(6), "msg-e2e");
  EXPECT_EQ(sent->field(7), "event-e2e");
  EXPECT_EQ(host().logCount("无感绑定->5->GROUPOPENID_E2E"), 1u);
  EXPECT_EQ(host().readDataFile(u8text(u8"待记录.txt")).value_or(""), "");
}

TEST_F(RelayRoadTest, CardWithAnUpperCaseLinkUsesTheLinkCard) {
  click();
  // "看 HTTPS://a.cn" in GBK, Base64.
  run_.relay().send(u8text(
      u8R"({"AppID":"102030","code":"3","Group":"6","fs":"无限","msg_type":"1","卡片外显":"外显","content":"v7QgSFRUUFM6Ly9hLmNu"})"));
  const std::optional<HostCall> sent =
      host().waitForCall([](const HostCall& call) { return call.number() == 36; }, 10s);
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->field(2), kOpenid);
  EXPECT_EQ(sent->field(4), "看 HTTPS://a.cn");
}

}  // namespace
}  // namespace vantor::e2e
