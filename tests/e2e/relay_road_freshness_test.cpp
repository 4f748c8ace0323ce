// The relay road's freshness wait end to end: a record older than the
// freshness window makes the plugin ask the relay server for a refresh after
// its first wait; a click meanwhile lets the send go, and with none the
// request gives up after the second wait (the one scenario here that runs
// the whole 21 s in real time).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "relay_road_fixture.h"

namespace vantor::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kOpenid = "GROUPOPENID_E2E";
constexpr std::string_view kGiveUp =
    "未接收到无限主动/AT信息,已尝试回传！\r\n可能是未记录，或是机器人接收异常\r\n"
    "可发送：@官机 记录+群号 或 @官机 后端状态";
constexpr std::string_view kRefresh =
    R"({"code":"100","Uin":"10001","Group":"5","AppID":"102030"})";

class RelayRoadFreshnessTest : public RelayRoadTest {
 protected:
  // A click whose record is then dated one second past the window.
  void prepareStale(HostFlavour flavour) {
    ASSERT_NO_FATAL_FAILURE(start(flavour));
    bind("5", kOpenid);
    ASSERT_NO_FATAL_FAILURE(click(kOpenid));
    ASSERT_NO_FATAL_FAILURE(ageRecord(kOpenid, 291));
  }
  void requestText() {
    request({{"Group", "5"},
             {"Uin", "10001"},
             {"code", "3"},
             {"msg_type", "0"},
             {"content", base64("你好")}});
  }
  int replyCall() const { return onBee() ? 34 : 2; }
};

class RelayRoadStaleRecordTest : public RelayRoadFreshnessTest,
                                 public ::testing::WithParamInterface<HostFlavour> {};

TEST_P(RelayRoadStaleRecordTest, AsksForARefreshAndSendsAfterTheNextClick) {
  ASSERT_NO_FATAL_FAILURE(prepareStale(GetParam()));
  const size_t from = host().calls().size();
  const auto sentAt = std::chrono::system_clock::now();
  requestText();

  const std::optional<RelayServer::Frame> refresh = nextObjectFrame(10s);
  ASSERT_TRUE(refresh.has_value());
  EXPECT_EQ(refresh->text, kRefresh);
  // Ten checks 100 ms apart come first.
  EXPECT_GE(millisecondsBetween(sentAt, refresh->arrived), 900);
  EXPECT_TRUE(sends(from).empty());

  ASSERT_NO_FATAL_FAILURE(click(kOpenid, clickKey("msg-click-8", "evt-click-8")));
  const std::optional<HostCall> sent = waitForSend(replyCall(), 10s, from);
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->field(2), kOpenid);
  EXPECT_EQ(sent->field(3), "你好");
  // A reply to the new click.
  EXPECT_EQ(sent->field(6), "msg-click-8");
  EXPECT_EQ(sent->field(7), "evt-click-8");
  EXPECT_FALSE(nextObjectFrame(500ms).has_value());
  EXPECT_EQ(host().logCount(kGiveUp), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothHosts, RelayRoadStaleRecordTest,
                         ::testing::Values(HostFlavour::kBee, HostFlavour::kCz),
                         [](const ::testing::TestParamInfo<HostFlavour>& info) {
                           return flavourLabel(info.param);
                         });

TEST_F(RelayRoadFreshnessTest, WithoutAClickGivesUpOnceAfterBothWaits) {
  ASSERT_NO_FATAL_FAILURE(prepareStale(HostFlavour::kCz));
  const size_t from = host().calls().size();
  const auto sentAt = std::chrono::system_clock::now();
  requestText();

  const std::optional<RelayServer::Frame> refresh = nextObjectFrame(10s);
  ASSERT_TRUE(refresh.has_value());
  EXPECT_EQ(refresh->text, kRefresh);
  ASSERT_TRUE(host().waitForLog(kGiveUp, 40s));
  const std::vector<HostCall> givenUp = logCalls(kGiveUp);
  ASSERT_EQ(givenUp.size(), 1u);
  EXPECT_EQ(givenUp[0].field(2), kGiveUp);
  // 10 + 200 checks 100 ms apart.
  const long long took = millisecondsBetween(sentAt, givenUp[0].time);
  EXPECT_GE(took, 20500);
  EXPECT_LE(took, 35000);

  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(host().logCount(kGiveUp), 1u);
  EXPECT_TRUE(sends(from).empty());
  EXPECT_FALSE(nextObjectFrame(200ms).has_value());
}

}  // namespace
}  // namespace vantor::e2e
