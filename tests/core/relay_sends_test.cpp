/*
 * Covers the sends themselves: which host call each message type makes, with which fields, and
 * what happens when the reply or the media fails. Requests are built as JSON texts, loaded, and
 * passed to sendRelayMessage or sendRelayVideo for a group that the fixture has already bound. The
 * simulated host records the calls, and a local HTTP server serves the media and records the
 * requests for it. Derived fixtures choose the host kind, since probing, call numbers and field
 * layouts differ between them.
 */
#include "core/relay_sends.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/plugin_config.h"
#include "relay_fixture.h"
#include "services/http_headers.h"
#include "support/http_test_server.h"

namespace vantor::core::testing {
namespace {

using Fields = std::vector<std::pair<size_t, std::string>>;

using std::string_view_literals::operator""sv;
// The sv suffix keeps the whole text. Built from a plain literal, the view would end at the
// leading NUL and be empty.
constexpr std::string_view kVideoBytes = "\x00\x01video-bytes\xff"sv;
constexpr std::string_view kPictureBytes = "\x89PNG-picture";

class SendsFixture : public RelayFixture {
 protected:
  explicit SendsFixture(host::HostKind kind) : RelayFixture(kind) {
    media_.respond("/v.mp4", {200, {}, std::string(kVideoBytes)});
    media_.respond("/p.png", {200, {}, std::string(kPictureBytes)});
    // The 404 reply has a body, so a probe that looked only for bytes and ignored the status would
    // wrongly accept it.
    media_.respond("/gone", {404, {}, "not here"});
    host_.setDefaultReply("ROBOT1.0{\"ok\":1}");
    bind();
  }

  // A code "3" request of `msgType` with the text `text`.
  std::string messageRequest(std::string_view msgType, std::string_view text,
                             std::string_view picturePath = "/p.png") const {
    json::ScriptJson request;
    request.setValue("code", "3");
    request.setValue("Group", kGroup);
    request.setValue("Uin", "10001");
    request.setValue("AppID", kAppId);
    request.setValue("msg_type", msgType);
    request.setValue("content", services::base64Encode(text));
    // An empty path must give an empty pic_url. Passed to media_.url it would yield an address on
    // the server instead of no picture.
    request.setValue("pic_url", picturePath.empty() ? "" : media_.url(picturePath));
    request.setValue("卡片外显", "外显文字");
    request.setValue("大标题", "大标题文字");
    request.setValue("小标题", "小标题文字");
    return request.toJson();
  }
  std::string videoRequest(std::string_view path = "/v.mp4") const {
    return R"({"code":"4","Group":")" + std::string(kGroup) + R"(","video_url":")" +
           media_.url(path) + "\"}";
  }

  void sendMessage(const std::string& text) {
    json::ScriptJson loaded = request(text);
    sendRelayMessage(loaded, std::string(kAppId), clickKey());
  }
  void sendVideo(const std::string& text) {
    json::ScriptJson loaded = request(text);
    sendRelayVideo(loaded, std::string(kAppId), clickKey());
  }

  // Checks that exactly one request of `number` was made and holds `fields`.
  void expectOneCall(int number, const Fields& fields) {
    const auto calls = callsOf(number);
    ASSERT_EQ(calls.size(), 1u) << number;
    ASSERT_EQ(sendCount(), 1u);
    for (const auto& [index, value] : fields) {
      ASSERT_LT(index, calls[0].size());
      EXPECT_EQ(calls[0][index], value) << "call " << number << " field " << index;
    }
  }

  // The server's list grows for the whole test, so a test with several rounds compares the count
  // before and after a round.
  size_t mediaRequests(std::string_view path) const {
    size_t count = 0;
    for (const vantor::testing::RecordedRequest& seen : media_.requests())
      count += seen.target == path ? 1 : 0;
    return count;
  }

  vantor::testing::HttpTestServer media_;
};

class BeeSendsTest : public SendsFixture {
 protected:
  BeeSendsTest() : SendsFixture(host::HostKind::kBee) {}
};

class CzSendsTest : public SendsFixture {
 protected:
  CzSendsTest() : SendsFixture(host::HostKind::kCz) {}
};

TEST_F(BeeSendsTest, EachMessageTypeMakesItsCallAsAReplyToTheClick) {
  const std::string picture = media_.url("/p.png");
  const std::string msgId(kClickMsgId), eventId(kClickEventId), openid(kOpenid);
  struct Case {
    std::string_view msgType;
    std::string_view text;
    int call;  // 0: none
    Fields fields;
    size_t probes;
  };
  // Types "0" and "3" share call 34 and differ in field 5 and in the text, which "3" leaves empty.
  // Type "1" fetches no picture, and type "4" makes no call at all.
  const Case cases[] = {
      {"0",
       "你好",
       34,
       {{2, openid}, {3, "你好"}, {4, picture}, {5, "0"}, {6, msgId}, {7, eventId}},
       1},
      {"1",
       "看 HTTPS://a.cn",
       39,
       {{2, openid}, {3, "外显文字"}, {4, "看 HTTPS://a.cn"}, {5, msgId}},
       0},
      {"2",
       "你好",
       41,
       {{2, openid},
        {3, "大标题文字"},
        {4, "小标题文字"},
        {5, "外显文字"},
        {6, picture},
        {7, ""},
        {8, msgId}},
       1},
      {"3", "你好", 34, {{2, openid}, {3, ""}, {4, picture}, {5, "1"}, {6, msgId}}, 1},
      {"4", "你好", 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msgType);
    host_.clearRequests();
    const size_t probesBefore = mediaRequests("/p.png");
    sendMessage(messageRequest(c.msgType, c.text));
    if (c.call == 0) {
      EXPECT_EQ(host_.callCount(), 0u);
    } else {
      expectOneCall(c.call, c.fields);
    }
    EXPECT_EQ(mediaRequests("/p.png") - probesBefore, c.probes);
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(clock_.pauses().empty());
  }
}

// The robot number comes from the request's Uin. With no picture path, field 4 stays empty.
TEST_F(BeeSendsTest, ShowSourcePutsTheSourceRobotBeforeTheText) {
  ASSERT_TRUE(PluginConfig(directory_).writeShowSource(true));
  sendMessage(messageRequest("0", "你好", ""));
  expectOneCall(34, {{3, "来源机器人：10001\r\n你好"}, {4, ""}});
}

// The range "bytes=0-0" asks for a single byte, enough to show that the URL delivers something.
// The host is then given the URL and not the bytes.
TEST_F(BeeSendsTest, VideoIsProbedForItsFirstByteThenSentByUrl) {
  sendVideo(videoRequest());
  expectOneCall(35, {{2, std::string(kOpenid)},
                     {3, media_.url("/v.mp4")},
                     {4, "1"},
                     {5, std::string(kClickMsgId)}});
  ASSERT_EQ(mediaRequests("/v.mp4"), 1u);
  EXPECT_EQ(media_.lastRequest().header("Range"), "bytes=0-0");
}

// Each of the four kinds meets each of the four failing replies. The log line is the kind's text
// followed by the reply, with nothing after it when the reply is null.
TEST_F(BeeSendsTest, FailedReplyIsLoggedAndResentOnce400MsLaterInTheKindsOrder) {
  struct Kind {
    std::string name;
    std::string request;
    int call;
    std::string_view failureText;
    bool logBeforePause;
  };
  // Video and big card log before the pause, text and picture after it. Text and picture also
  // share one failure text.
  const Kind kinds[] = {
      {"video", videoRequest(), 35, "发送视频消息失败!正在补发~\r\n", true},
      {"text", messageRequest("0", "你好"), 34, "发送图片消息失败!正在补发~\r\n", false},
      {"big card", messageRequest("2", "你好"), 41, "发送大图卡片消息失败!正在补发~\r\n", true},
      {"picture", messageRequest("3", "你好"), 34, "发送图片消息失败!正在补发~\r\n", false},
  };
  const std::optional<std::string> replies[] = {"", "ROBOT1.", "robot1.0", std::nullopt};
  for (const Kind& kind : kinds) {
    for (const std::optional<std::string>& reply : replies) {
      SCOPED_TRACE(kind.name + " / " + reply.value_or("null"));
      host_.clearRequests();
      host_.setReply(kind.call, reply);
      // 99 is a count no round can reach, so a pause that never happens can't pass for one with 0
      // or 1 log lines.
      size_t logsAtPause = 99;
      size_t pauses = 0;
      clock_.onPause([&](int64_t milliseconds, size_t) {
        EXPECT_EQ(milliseconds, 400);
        ++pauses;
        // Counting during the pause is what reveals the order, because after the send both orders
        // have left the same single line.
        logsAtPause = logLines().size();
      });
      if (kind.call == 35) {
        sendVideo(kind.request);
      } else {
        sendMessage(kind.request);
      }
      EXPECT_EQ(callsOf(kind.call).size(), 2u);
      EXPECT_EQ(sendCount(), 2u);
      EXPECT_EQ(pauses, 1u);
      EXPECT_EQ(logsAtPause, kind.logBeforePause ? 1u : 0u);
      EXPECT_EQ(logLines(),
                std::vector<std::string>({std::string(kind.failureText) + reply.value_or("")}));
      host_.setReply(kind.call, "ROBOT1.0");
    }
  }
}

// The empty reply would count as a failure for the other types. For a card it causes no log line,
// pause or second call.
TEST_F(BeeSendsTest, CardsAreNeitherCheckedNorResent) {
  host_.setReply(39, "");
  sendMessage(messageRequest("1", "卡片"));
  expectOneCall(39, {{4, "卡片"}});
  EXPECT_TRUE(logLines().empty());
  EXPECT_TRUE(clock_.pauses().empty());
}

TEST_F(BeeSendsTest, ResendGoesToTheGroupBoundAtThatMoment) {
  host_.setReply(34, "");
  // The group is bound anew during the pause. The second call goes to REBOUND, which shows that
  // the openid is looked up for each attempt and not kept from the first.
  clock_.onPause([this](int64_t, size_t) { bind(kGroup, "REBOUND"); });
  sendMessage(messageRequest("0", "你好"));
  const auto calls = callsOf(34);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0][2], kOpenid);
  EXPECT_EQ(calls[1][2], "REBOUND");
}

TEST_F(BeeSendsTest, VideoThatGivesNoBytesIsNotSentAtTheFirstSendOrTheResend) {
  sendVideo(videoRequest("/gone"));
  // A log line is itself a call to the host, so the log lines are taken off the total and nothing
  // else may remain.
  EXPECT_EQ(host_.callCount() - logLines().size(), 0u);
  EXPECT_EQ(logLines(), std::vector<std::string>({"视频文件无效~!"}));
  EXPECT_TRUE(clock_.pauses().empty());

  // The URL stops giving bytes between the failed send and its resend.
  host_.clearRequests();
  host_.setReply(35, "ROBOT1.");
  // The first probe succeeds and the host refuses the video. The resend probes again, now gets a
  // 404, and ends with the invalid-file line instead of a second call.
  clock_.onPause([this](int64_t, size_t) { media_.respond("/v.mp4", {404, {}, ""}); });
  sendVideo(videoRequest());
  EXPECT_EQ(callsOf(35).size(), 1u);
  EXPECT_EQ(logLines(),
            std::vector<std::string>({"发送视频消息失败!正在补发~\r\nROBOT1.", "视频文件无效~!"}));
}

// The request is kept in a variable because the send changes it: a picture that fails the probe is
// emptied in pic_url itself, and the text still goes out.
TEST_F(BeeSendsTest, PictureThatGivesNoBytesIsDroppedFromTheMessage) {
  json::ScriptJson loaded = request(messageRequest("0", "你好", "/gone"));
  sendRelayMessage(loaded, std::string(kAppId), clickKey());
  expectOneCall(34, {{3, "你好"}, {4, ""}, {5, "0"}});
  EXPECT_EQ(logLines(), std::vector<std::string>({"图片文件失效~!已自动删除图片！"}));
  EXPECT_EQ(loaded.getText("pic_url"), "");
}

TEST_F(BeeSendsTest, MediaOnlyOverHttpOrHttps) {
  EXPECT_TRUE(mediaGivesBytes(media_.url("/p.png")));
  EXPECT_FALSE(mediaGivesBytes(media_.url("/gone")));
  // The file exists and has content, so the refusal comes from the file scheme and not from
  // missing bytes.
  const std::string local = directory_ + "secret.txt";
  ASSERT_TRUE(platform::writeFileBytes(local, "secret"));
  EXPECT_FALSE(mediaGivesBytes("file:///" + local));
  EXPECT_FALSE(mediaGivesBytes(""));
  // The scheme rule must hold for redirects as well: the first address is plain HTTP, but its
  // target is a file URL.
  media_.respond("/to-file", {302, {{"Location", "file:///etc/hostname"}}, ""});
  EXPECT_FALSE(mediaGivesBytes(media_.url("/to-file")));
}

TEST_F(CzSendsTest, CardWithAWebLinkInAnyCaseUsesTheLinkCard) {
  const std::string appId(kAppId);
  struct Case {
    std::string_view text;
    int call;
  };
  // The last text has only one slash after "https:", so it is not a link and uses call 6. Both
  // calls take the same fields.
  const Case cases[] = {{"看 HTTPS://a.cn", 36}, {"http://b.cn", 36}, {"纯文字 https:/", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host_.clearRequests();
    sendMessage(messageRequest("1", c.text));
    expectOneCall(c.call, {{2, std::string(kOpenid)},
                           {3, "外显文字"},
                           {4, std::string(c.text)},
                           {5, std::string(kClickMsgId)},
                           {6, std::string(kClickEventId)},
                           {7, appId}});
  }
}

TEST_F(CzSendsTest, VideoIsHandedToTheHostAsTheServedBytes) {
  host_.takeMediaAt(3, 3);
  sendVideo(videoRequest());
  expectOneCall(3, {{2, std::string(kOpenid)}});
  const auto media = host_.media();
  ASSERT_EQ(media.size(), 1u);
  // Comparing the full content covers the NUL at the start and the 0xFF at the end, which text
  // handling could cut or change.
  EXPECT_EQ(media[0].bytes, kVideoBytes);
}

// The address answers 404, so a probe would have emptied the field. Here it reaches the host
// unchanged.
TEST_F(CzSendsTest, PicturesAreNotProbed) {
  sendMessage(messageRequest("3", "", "/gone"));
  expectOneCall(3 - 1, {{3, ""}, {4, media_.url("/gone")}, {5, "1"}, {8, std::string(kAppId)}});
  EXPECT_EQ(mediaRequests("/gone"), 0u);
  EXPECT_TRUE(logLines().empty());
}

class NoHostSendsTest : public SendsFixture {
 protected:
  NoHostSendsTest() : SendsFixture(host::HostKind::kNone) {}
};

// Both sends count as failed, since no host answers, so each takes one pause of 400 before a
// resend that does nothing either. The video isn't even probed.
TEST_F(NoHostSendsTest, NothingIsCalledOrLoggedAndTheResendDoesNothingEither) {
  sendMessage(messageRequest("0", "你好"));
  sendVideo(videoRequest());
  EXPECT_EQ(host_.callCount(), 0u);
  EXPECT_EQ(clock_.pauses(), std::vector<int64_t>({400, 400}));
  EXPECT_EQ(mediaRequests("/v.mp4"), 0u);
}

}  // namespace
}  // namespace vantor::core::testing
