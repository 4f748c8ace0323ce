// The relay road's sends end to end, on both hosts: a click records the
// group's reply context, a relay request for the bound group number is sent
// into the group as a reply to that click, with the call that the request's
// kind and the host ask for.
#include <gtest/gtest.h>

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
// Placeholders in the expected fields.
constexpr std::string_view kPicture = "$PIC";
constexpr std::string_view kVideo = "$VID";

using Members = std::vector<std::pair<std::string, std::string>>;

struct SendCase {
  std::string name;
  Members members;  // after AppID, Group 5; UTF-8, placeholders allowed
  bool showSource = false;
  bool bee = true;
  bool cz = true;
  int beeCall = 0;
  int czCall = 0;
  std::vector<std::pair<size_t, std::string>> fields;  // GBK, placeholders allowed
  size_t msgIdField = 0;                               // event_id follows it
};

void PrintTo(const SendCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<SendCase> sendCases() {
  const std::string hello = base64("你好");
  const std::string linkText = base64("看 HTTPS://a.cn");
  return {
      {"TextWithPicture",
       {{"code", "3"}, {"msg_type", "0"}, {"content", hello}, {"pic_url", "$PIC"}},
       false,
       true,
       true,
       34,
       2,
       {{2, std::string(kOpenid)}, {3, "你好"}, {4, "$PIC"}, {5, "0"}},
       6},
      {"ShowSource",
       {{"code", "3"}, {"Uin", "10001"}, {"msg_type", "0"}, {"content", hello}, {"pic_url", ""}},
       true,
       true,
       true,
       34,
       2,
       {{3, "来源机器人：10001\r\n你好"}, {4, ""}},
       6},
      {"CardWithUpperCaseLink",
       {{"code", "3"},
        {"msg_type", "1"},
        {u8text(u8"卡片外显"), u8text(u8"外显")},
        {"content", linkText}},
       false,
       true,
       true,
       39,
       36,
       {{2, std::string(kOpenid)}, {3, "外显"}, {4, "看 HTTPS://a.cn"}},
       5},
      {"PlainCard",
       {{"code", "3"},
        {"msg_type", "1"},
        {u8text(u8"卡片外显"), u8text(u8"外显")},
        {"content", hello}},
       false,
       true,
       true,
       39,
       6,
       {{2, std::string(kOpenid)}, {3, "外显"}, {4, "你好"}},
       5},
      {"BigImageCard",
       {{"code", "3"},
        {"msg_type", "2"},
        {u8text(u8"大标题"), u8text(u8"大")},
        {u8text(u8"小标题"), u8text(u8"小")},
        {u8text(u8"卡片外显"), u8text(u8"外显")},
        {"pic_url", "$PIC"}},
       false,
       true,
       true,
       41,
       7,
       {{2, std::string(kOpenid)}, {3, "大"}, {4, "小"}, {5, "外显"}, {6, "$PIC"}, {7, ""}},
       8},
      {"PictureOnly",
       {{"code", "3"}, {"msg_type", "3"}, {"content", hello}, {"pic_url", "$PIC"}},
       false,
       true,
       true,
       34,
       2,
       {{2, std::string(kOpenid)}, {3, ""}, {4, "$PIC"}, {5, "1"}},
       6},
      {"VideoByUrl",
       {{"code", "4"}, {"video_url", "$VID"}},
       false,
       true,
       false,
       35,
       0,
       {{2, std::string(kOpenid)}, {3, "$VID"}, {4, "1"}},
       5},
  };
}

using SendParam = std::pair<HostFlavour, SendCase>;

std::vector<SendParam> sendParams() {
  std::vector<SendParam> params;
  for (const SendCase& c : sendCases()) {
    if (c.bee)
      params.emplace_back(HostFlavour::kBee, c);
    if (c.cz)
      params.emplace_back(HostFlavour::kCz, c);
  }
  return params;
}

class RelayRoadSendTest : public RelayRoadTest, public ::testing::WithParamInterface<SendParam> {
 protected:
  void SetUp() override {
    media().serve("/p.png", "PNGBYTES", "image/png");
    media().serve("/v.mp4", "VIDEOBYTES", "video/mp4");
    ASSERT_NO_FATAL_FAILURE(start(GetParam().first));
  }

  std::string filled(std::string text) const {
    for (auto [mark, url] :
         {std::pair{kPicture, media_.url("/p.png")}, std::pair{kVideo, media_.url("/v.mp4")}}) {
      if (text == mark)
        text = url;
    }
    return text;
  }
};

TEST_P(RelayRoadSendTest, SendsTheKindAsAReplyToTheClick) {
  const SendCase& c = GetParam().second;
  if (c.showSource) {
    ASSERT_TRUE(run().writeConfig("显示来源", "显示来源", "真"));
  }
  bind("5", kOpenid);
  ASSERT_NO_FATAL_FAILURE(click(kOpenid));
  const size_t from = host().calls().size();

  Members members = {{"Group", "5"}};
  for (const auto& [name, value] : c.members)
    members.emplace_back(name, filled(value));
  request(members);

  const int number = onBee() ? c.beeCall : c.czCall;
  const std::optional<HostCall> sent = waitForSend(number, 10s, from);
  ASSERT_TRUE(sent.has_value());
  for (const auto& [index, value] : c.fields)
    EXPECT_EQ(sent->field(index), filled(value)) << "field " << index;
  // A passive reply to the click.
  EXPECT_EQ(sent->field(1), HostProcess::kPluginId);
  EXPECT_EQ(sent->field(c.msgIdField), kClickMsgId);
  EXPECT_EQ(sent->field(c.msgIdField + 1), kClickEventId);
  if (!onBee()) {
    EXPECT_EQ(sent->field(c.msgIdField + 2), kAppId);
  }
  if (number == 35) {
    // Bee fetches the video itself: the plugin only probed it, before the call.
    bool probed = false;
    for (const testing::RecordedRequest& seen : media().requests())
      probed = probed || seen.target == "/v.mp4";
    EXPECT_TRUE(probed);
  }

  // A success is not repeated.
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(sends(from).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RelayRoadSendTest, ::testing::ValuesIn(sendParams()),
                         [](const ::testing::TestParamInfo<SendParam>& info) {
                           return flavourLabel(info.param.first) + "_" + info.param.second.name;
                         });

}  // namespace
}  // namespace vantor::e2e
