// Seamless binding end to end, on both hosts: clicks in unbound groups fill
// the pending list, and a relay request with fs 无限 for an unbound number
// binds it to the newest pending group and sends there; two such requests at
// once take the two newest groups one after the other.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "relay_road_fixture.h"

namespace vantor::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kBound = "无感绑定->";

class RelayRoadBindingTest : public RelayRoadTest,
                             public ::testing::WithParamInterface<HostFlavour> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(click("b2"));
    ASSERT_NO_FATAL_FAILURE(click("a1"));
    ASSERT_EQ(pending(), "a1/b2/");
  }
  std::string pending() const { return host().readDataFile(u8text(u8"待记录.txt")).value_or(""); }
  void requestFor(std::string_view number) {
    request({{"Group", std::string(number)},
             {"fs", u8text(u8"无限")},
             {"code", "3"},
             {"msg_type", "0"},
             {"content", base64("你好")}});
  }
  int replyCall() const { return onBee() ? 34 : 2; }
};

TEST_P(RelayRoadBindingTest, BindsTheNewestPendingGroupAndSendsThere) {
  const size_t from = host().calls().size();
  requestFor("5");
  const std::optional<HostCall> sent = waitForSend(replyCall(), 10s, from);
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->field(2), "a1");
  EXPECT_EQ(sent->field(3), "你好");
  EXPECT_EQ(host().logCount("无感绑定->5->a1"), 1u);
  EXPECT_EQ(logCalls(kBound).size(), 1u);
  EXPECT_EQ(bindingOf("5"), "a1");
  EXPECT_EQ(pending(), "b2/");
}

TEST_P(RelayRoadBindingTest, TwoBindersAtOnceTakeOneGroupEach) {
  const size_t from = host().calls().size();
  requestFor("5");
  requestFor("6");
  ASSERT_TRUE(waitForSends(2, 10s, from));

  const std::vector<HostCall> bound = logCalls(kBound);
  ASSERT_EQ(bound.size(), 2u);
  // The first binder takes the newest group, the second the one after it.
  EXPECT_TRUE(bound[0].field(2).ends_with("->a1")) << bound[0].field(2);
  EXPECT_TRUE(bound[1].field(2).ends_with("->b2")) << bound[1].field(2);
  EXPECT_EQ((std::set<std::string>{bindingOf("5"), bindingOf("6")}),
            (std::set<std::string>{"a1", "b2"}));
  std::set<std::string> targets;
  for (const HostCall& call : sends(from))
    targets.insert(call.field(2));
  EXPECT_EQ(targets, (std::set<std::string>{"a1", "b2"}));
  EXPECT_EQ(pending(), "");
}

INSTANTIATE_TEST_SUITE_P(BothHosts, RelayRoadBindingTest,
                         ::testing::Values(HostFlavour::kBee, HostFlavour::kCz),
                         [](const ::testing::TestParamInfo<HostFlavour>& info) {
                           return flavourLabel(info.param);
                         });

}  // namespace
}  // namespace vantor::e2e
