// The relay road's one resend end to end: a first reply that is not a host
// success is logged with the kind's failure text and the same call follows
// once, 400 ms later, on both hosts; and the Bee host's media probes, which
// drop a video send (also at the resend) or the picture of a message.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "relay_road_fixture.h"

namespace vantor::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kOpenid = "GROUPOPENID_E2E";
constexpr std::string_view kVideoInvalid = "视频文件无效~!";
constexpr std::string_view kVideoFailure = "发送视频消息失败!正在补发~\r\n";
constexpr std::string_view kPictureFailure = "发送图片消息失败!正在补发~\r\n";
constexpr std::string_view kBigImageFailure = "发送大图卡片消息失败!正在补发~\r\n";
constexpr std::string_view kPictureInvalid = "图片文件失效~!已自动删除图片！";

enum class Kind { kTextWithPicture, kBigImageCard, kPictureOnly, kVideo };

struct KindRow {
  Kind kind;
  const char* name;
  int beeCall;
  int czCall;  // 0: not on cz
  std::string_view failureText;
  bool logBeforePause;
};

constexpr KindRow kKinds[] = {
    {Kind::kTextWithPicture, "TextWithPicture", 34, 2, kPictureFailure, false},
    {Kind::kBigImageCard, "BigImageCard", 41, 7, kBigImageFailure, true},
    {Kind::kPictureOnly, "PictureOnly", 34, 2, kPictureFailure, false},
    {Kind::kVideo, "Video", 35, 0, kVideoFailure, true},
};

const KindRow& rowOf(Kind kind) {
  for (const KindRow& row : kKinds) {
    if (row.kind == kind)
      return row;
  }
  return kKinds[0];
}

struct FailureCase {
  const char* name;
  std::optional<std::string> reply;  // nullopt: the host answers a null pointer
  Kind kind;
};

const FailureCase kFailures[] = {
    {"Empty", "", Kind::kTextWithPicture},
    {"SevenBytes", "ROBOT1.", Kind::kBigImageCard},
    {"LowerCase", "robot1.0", Kind::kPictureOnly},
    {"Null", std::nullopt, Kind::kTextWithPicture},
    {"Empty", "", Kind::kVideo},
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name << " " << rowOf(c.kind).name;
}

using FailureParam = std::pair<HostFlavour, FailureCase>;

std::vector<FailureParam> failureParams() {
  std::vector<FailureParam> params;
  for (const FailureCase& c : kFailures) {
    params.emplace_back(HostFlavour::kBee, c);
    if (rowOf(c.kind).czCall != 0)
      params.emplace_back(HostFlavour::kCz, c);
  }
  return params;
}

class RelayRoadResendTest : public RelayRoadTest {
 protected:
  void prepare(HostFlavour flavour) {
    media().serve("/p.png", "PNGBYTES", "image/png");
    media().serve("/v.mp4", "VIDEOBYTES", "video/mp4");
    ASSERT_NO_FATAL_FAILURE(start(flavour));
    bind("5", kOpenid);
    ASSERT_NO_FATAL_FAILURE(click(kOpenid));
  }

  void requestKind(Kind kind) {
    const std::string picture = media().url("/p.png");
    switch (kind) {
      case Kind::kTextWithPicture:
        request({{"Group", "5"},
                 {"code", "3"},
                 {"msg_type", "0"},
                 {"content", base64("你好")},
                 {"pic_url", picture}});
        break;
      case Kind::kBigImageCard:
        request({{"Group", "5"},
                 {"code", "3"},
                 {"msg_type", "2"},
                 {u8text(u8"大标题"), "T"},
                 {u8text(u8"小标题"), "S"},
                 {u8text(u8"卡片外显"), "D"},
                 {"pic_url", picture}});
        break;
      case Kind::kPictureOnly:
        request({{"Group", "5"}, {"code", "3"}, {"msg_type", "3"}, {"pic_url", picture}});
        break;
      case Kind::kVideo:
        request({{"Group", "5"}, {"code", "4"}, {"video_url", media().url("/v.mp4")}});
        break;
    }
  }

  std::vector<HostCall> sendsOf(int number, size_t from) const {
    std::vector<HostCall> out;
    for (const HostCall& call : sends(from)) {
      if (call.number() == number)
        out.push_back(call);
    }
    return out;
  }
};

class RelayRoadFailedReplyTest : public RelayRoadResendTest,
                                 public ::testing::WithParamInterface<FailureParam> {};

TEST_P(RelayRoadFailedReplyTest, LogsOnceAndResendsOnce400msLater) {
  const FailureCase& c = GetParam().second;
  const KindRow& row = rowOf(c.kind);
  ASSERT_NO_FATAL_FAILURE(prepare(GetParam().first));
  const int number = onBee() ? row.beeCall : row.czCall;
  host().setReply(number, c.reply);
  const size_t from = host().calls().size();
  requestKind(c.kind);

  const std::optional<HostCall> first = waitForSend(number, 10s, from);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(waitForSend(number, 5s, indexAfter(*first)).has_value());
  // Nothing follows the resend: its reply is not looked at.
  std::this_thread::sleep_for(700ms);
  const std::vector<HostCall> made = sendsOf(number, from);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(sends(from).size(), 2u);
  for (const HostCall& call : made) {
    EXPECT_EQ(call.field(2), kOpenid);
    EXPECT_EQ(call.fields, made[0].fields);
  }

  const std::vector<HostCall> failures = logCalls(row.failureText);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].field(2), std::string(row.failureText) + c.reply.value_or(""));
  const HostCall& log = failures[0];
  EXPECT_LT(made[0].sequence, log.sequence);
  EXPECT_LT(log.sequence, made[1].sequence);
  EXPECT_GE(millisecondsBetween(made[0].time, made[1].time), 380);
  EXPECT_LT(millisecondsBetween(made[0].time, made[1].time), 3000);
  if (row.logBeforePause) {
    EXPECT_GE(millisecondsBetween(log.time, made[1].time), 380);
  } else {
    EXPECT_GE(millisecondsBetween(made[0].time, log.time), 380);
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, RelayRoadFailedReplyTest, ::testing::ValuesIn(failureParams()),
                         [](const ::testing::TestParamInfo<FailureParam>& info) {
                           return flavourLabel(info.param.first) + "_" + info.param.second.name +
                                  "_" + rowOf(info.param.second.kind).name;
                         });

TEST_F(RelayRoadResendTest, BeeVideoThatGivesNoBytesIsNotSent) {
  ASSERT_NO_FATAL_FAILURE(prepare(HostFlavour::kBee));
  media().fail("/v.mp4", 404);
  const size_t from = host().calls().size();
  requestKind(Kind::kVideo);
  ASSERT_TRUE(host().waitForLog(kVideoInvalid));
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(sends(from).empty());
  EXPECT_EQ(host().logCount(kVideoInvalid), 1u);
  EXPECT_TRUE(logCalls(kVideoFailure).empty());
}

TEST_F(RelayRoadResendTest, BeeVideoThatStopsGivingBytesIsNotResent) {
  ASSERT_NO_FATAL_FAILURE(prepare(HostFlavour::kBee));
  host().setReply(35, std::string());
  const size_t from = host().calls().size();
  requestKind(Kind::kVideo);
  ASSERT_TRUE(waitForSend(35, 10s, from).has_value());
  // The resend probes again 400 ms after the failure line.
  media().fail("/v.mp4", 404);
  ASSERT_TRUE(host().waitForLog(kVideoInvalid));
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(sendsOf(35, from).size(), 1u);
  EXPECT_EQ(logCalls(kVideoFailure).size(), 1u);
  EXPECT_EQ(host().logCount(kVideoInvalid), 1u);
}

TEST_F(RelayRoadResendTest, BeePictureThatGivesNoBytesIsDroppedFromTheMessage) {
  ASSERT_NO_FATAL_FAILURE(prepare(HostFlavour::kBee));
  media().fail("/p.png", 404);
  const size_t from = host().calls().size();
  requestKind(Kind::kTextWithPicture);
  const std::optional<HostCall> sent = waitForSend(34, 10s, from);
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->field(3), "你好");
  EXPECT_EQ(sent->field(4), "");
  const std::vector<HostCall> dropped = logCalls(kPictureInvalid);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_LT(dropped[0].sequence, sent->sequence);
}

}  // namespace
}  // namespace vantor::e2e
