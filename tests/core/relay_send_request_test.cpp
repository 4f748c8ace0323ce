/*
 * Runs whole send requests through runRelaySendRequest, from the request log line over the check
 * of the click record to the send at the simulated host. A fresh record for the bound group lets
 * the send go at once. Otherwise the code waits, asks the relay server for a refresh, waits again
 * and then gives up with a log line. The fixture links relayClient() to a local WebSocket server,
 * so refresh requests can be counted there, and the pause hook lets a test look or step in at a
 * chosen pause.
 */
#include "core/relay_send_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "relay_fixture.h"
#include "services/http_headers.h"
#include "support/websocket_test_server.h"

namespace vantor::core::testing {
namespace {

constexpr std::string_view kGiveUpText =
    "未接收到无限主动/AT信息,已尝试回传！\r\n可能是未记录，或是机器人接收异常\r\n"
    "可发送：@官机 记录+群号 或 @官机 后端状态";

class SendRequestTest : public RelayFixture {
 protected:
  SendRequestTest() {
    // The default reply carries the success prefix, so a send in these tests is not repeated and
    // one call means one send.
    host_.setDefaultReply("ROBOT1.0");
    std::string reason;
    EXPECT_TRUE(relayClient().connect(relay_.address("/"), true, &reason)) << reason;
  }
  // relayClient() is not a member of the fixture, so its link would outlast the test. The body of
  // the destructor runs before relay_ is destroyed, so the link is closed while the server still
  // exists.
  ~SendRequestTest() override { relayClient().close(); }

  // `extra` goes in right after the last member, so it must begin with a comma, as in
  // `,"fs":"无限"`. The content travels as base64.
  std::string textRequest(std::string_view extra = "") const {
    return R"({"code":"3","Uin":"10001","Group":")" + std::string(kGroup) + R"(","AppID":")" +
           std::string(kAppId) + R"(","msg_type":"0","content":")" +
           services::base64Encode("你好") + "\"" + std::string(extra) + "}";
  }

  void run(RelaySendKind kind, const std::string& text, std::string_view appId = kAppId) {
    json::ScriptJson loaded = request(text);
    runRelaySendRequest(kind, loaded, std::string(appId));
  }

  // How many messages the relay server has received, waiting up to `wait` for `atLeast`.
  size_t refreshCount(size_t atLeast, std::chrono::milliseconds wait) {
    return relay_.waitForMessageCount(atLeast, wait);
  }

  vantor::testing::WebSocketTestServer relay_;
};

TEST_F(SendRequestTest, FreshRecordSendsAtOnceAfterTheRequestLogLine) {
  bind();
  // 290 is the highest age that still counts as fresh, since the next test shows 291 to be stale.
  // A negative age counts as fresh too.
  const int64_t ages[] = {0, 290, -600};
  for (int64_t age : ages) {
    SCOPED_TRACE(age);
    host_.clearRequests();
    recordClick(age);
    const std::string text = textRequest();
    run(RelaySendKind::kMessage, text);
    EXPECT_EQ(logLines(),
              std::vector<std::string>({"收到发送文字的请求~\r\n" + request(text).toJson()}));
    EXPECT_EQ(callsOf(34).size(), 1u);
    EXPECT_TRUE(clock_.pauses().empty());
  }
  // The short wait gives a wrongly sent refresh request time to arrive before the count is taken.
  EXPECT_EQ(relay_.waitForMessageCount(1, std::chrono::milliseconds(100)), 0u);
}

TEST_F(SendRequestTest, StaleRecordAsksForARefreshAfterTheFirstWaitAndGivesUpAfterTheSecond) {
  bind();
  struct Case {
    RelaySendKind kind;
    std::string request;
    std::string_view logText;
    size_t firstWait;
  };
  // The last number is the length of the first wait in pauses: 15 for a video, 10 for a voice
  // message or a text. The second wait takes 200 pauses for each kind.
  const Case cases[] = {
      {RelaySendKind::kVideo,
       R"({"code":"4","Uin":"7","Group":"123456","video_url":"http://127.0.0.1:1/v"})",
       "收到发送视频的请求~\r\n", 15},
      {RelaySendKind::kVoice,
       R"({"code":"5","Uin":"7","Group":"123456","Audio_url":"http://127.0.0.1:1/a"})",
       "收到发送语音的请求~\r\n", 10},
      {RelaySendKind::kMessage, textRequest(), "收到发送文字的请求~\r\n", 10},
  };
  size_t refreshes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logText);
    host_.clearRequests();
    recordClick(291);
    // Pause numbers run on through the whole test. After the video's 15 + 200 pauses the voice
    // request starts from 215, so pause 225 is its tenth.
    const size_t pausesBefore = clock_.pauses().size();
    std::vector<size_t> refreshesAtPause;
    // The frame crosses a real socket, so the check after the first wait allows up to 5 seconds
    // for it, while the check at the last pause of that wait only looks at what has arrived.
    clock_.onPause([&](int64_t, size_t number) {
      const size_t inThisRequest = number - pausesBefore;
      // None is sent before the first wait's last pause; one right after it.
      if (inThisRequest == c.firstWait)
        refreshesAtPause.push_back(refreshCount(refreshes + 1, std::chrono::milliseconds(0)) -
                                   refreshes);
      if (inThisRequest == c.firstWait + 1)
        refreshesAtPause.push_back(refreshCount(refreshes + 1, std::chrono::milliseconds(5000)) -
                                   refreshes);
    });
    run(c.kind, c.request);
    ++refreshes;
    EXPECT_EQ(refreshesAtPause, std::vector<size_t>({0, 1}));
    EXPECT_EQ(clock_.pauses().size() - pausesBefore, c.firstWait + 200);
    EXPECT_EQ(sendCount(), 0u);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with(c.logText));
    EXPECT_EQ(lines[1], kGiveUpText);
  }
  // Waiting for four messages when three are expected gives a surplus one 200 ms to show itself.
  EXPECT_EQ(relay_.waitForMessageCount(4, std::chrono::milliseconds(200)), 3u);
}

TEST_F(SendRequestTest, AClickDuringTheSecondWaitLetsTheSendGo) {
  bind();
  recordClick(291);
  // Pause 15 is the fifth of the second wait. The click recorded there is noticed right after it,
  // so the total stays at 15 instead of reaching 210.
  clock_.onPause([this](int64_t, size_t number) {
    if (number == 10 + 5)
      recordClick(0);
  });
  run(RelaySendKind::kMessage, textRequest());
  EXPECT_EQ(relay_.nextMessage(),
            R"({"code":"100","Uin":"10001","Group":"123456","AppID":"102030"})");
  EXPECT_EQ(clock_.pauses().size(), 15u);
  const auto calls = callsOf(34);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][6], kClickMsgId);
  EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(SendRequestTest, UnboundNumberIsBoundFromThePendingListOnlyWhenAsked) {
  // The click is recorded for a1, the first entry of the pending list, but the group has no
  // binding yet, so the record can't be found through the group.
  writePending("a1/b2/");
  recordClick(0, "a1");
  run(RelaySendKind::kMessage, textRequest(R"(,"fs":"有限")"));
  EXPECT_EQ(bindingOf(), "");
  EXPECT_EQ(logLines().back(), kGiveUpText);
  EXPECT_EQ(sendCount(), 0u);

  host_.clearRequests();
  // With "无限" the first pending entry is taken: a1 becomes the binding, "b2/" stays in the list,
  // and the send finds a1's fresh record at once.
  run(RelaySendKind::kMessage, textRequest(R"(,"fs":"无限")"));
  EXPECT_EQ(bindingOf(), "a1");
  EXPECT_EQ(pendingText(), "b2/");
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "无感绑定->123456->a1");
  const auto calls = callsOf(34);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][2], "a1");
}

// The number doesn't fit a double exactly. Its shortest decimal form, 12345678901234567000, is the
// text JavaScript prints, so the binding must be stored under that text to be found.
TEST_F(SendRequestTest, GroupSentAsAHugeNumberLosesDigitsAsJavaScriptWould) {
  bind("12345678901234567000");
  recordClick(0);
  run(RelaySendKind::kMessage, R"({"code":"3","Group":12345678901234567891,"msg_type":"1"})");
  EXPECT_EQ(callsOf(39).size(), 1u);
}

TEST_F(SendRequestTest, ForeignApiInTheRecordMakesNoCall) {
  bind();
  const std::string foreign = vantor::testing::robotKeyJson(
      {{"api", "4660"}, {"plugin_id", "p"}, {"msg_id", "m"}, {"event_id", "e"}});
  // The group is bound and the record fresh, so the request gets as far as the send, and only the
  // api value in the key keeps the call from being made.
  recordClickWithKey(foreign, 0);
  run(RelaySendKind::kMessage, textRequest());
  run(RelaySendKind::kVideo, R"({"code":"4","Group":"123456","video_url":""})");
  // Only the first request log line reached the host: the failure line made
  // the foreign key the current one, and lines for it go nowhere either.
  EXPECT_EQ(sendCount(), 0u);
  EXPECT_EQ(logLines().size(), 1u);
  EXPECT_EQ(host::hostContext().currentRobotKey(), foreign);
}

TEST_F(SendRequestTest, HostileAppIdsTouchNothing) {
  // The sentinel lies beside the data directory, where an AppID with ".." would lead, and its file
  // has a section that a wrong path could read or change.
  const std::string sentinel = scratch_.join("sentinel");
  ASSERT_TRUE(platform::createDirectory(sentinel));
  ASSERT_TRUE(platform::writeFileBytes(sentinel + "\\keep.txt", "[GROUPOPENID1]\r\nkeep\r\n"));
  // The last entry is built with its length, because a plain literal would end at the NUL and
  // become the ordinary name "a".
  const std::string_view hostile[] = {
      "..\\sentinel\\keep",       "../sentinel/keep", "..", "", "CON", "a:b", "a\r\nb",
      std::string_view("a\0b", 3)};
  // "无限" asks for a binding, so an AppID that got through would also reach the code that writes
  // files.
  for (std::string_view appId : hostile) {
    run(RelaySendKind::kMessage, textRequest(R"(,"fs":"无限")"), appId);
    run(RelaySendKind::kVideo, R"({"code":"4","Group":"123456","fs":"无限"})", appId);
  }
  EXPECT_EQ(host_.callCount(), 0u);
  EXPECT_TRUE(clock_.pauses().empty());
  EXPECT_EQ(platform::readFileBytes(sentinel + "\\keep.txt"), "[GROUPOPENID1]\r\nkeep\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.native() / "sentinel"),
                          std::filesystem::directory_iterator()),
            1);
  // The two entries are the sentinel and the data directory, so no file was made beside them.
  EXPECT_EQ(scratch_.entryCount(), 2u);
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.native() / "data"));
}

}  // namespace
}  // namespace vantor::core::testing
