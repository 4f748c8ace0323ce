// Hostile relay requests and records end to end, on both hosts: an AppID that
// would name a file outside the data folder (or a device) is dropped before
// any file or log line, and a record whose RobotKey names a routine the host
// never handed over makes no host call; the plugin keeps serving requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "relay_road_fixture.h"

namespace vantor::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::string_view kOpenid = "GROUPOPENID_E2E";

// Every file below `folder` with its bytes.
std::map<fs::path, std::string> snapshot(const fs::path& folder) {
  std::map<fs::path, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path()] =
        entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "<dir>";
  }
  return files;
}

class RelayRoadHostileTest : public RelayRoadTest,
                             public ::testing::WithParamInterface<HostFlavour> {
 protected:
  void SetUp() override {
    media().serve("/v.mp4", "VIDEOBYTES", "video/mp4");
    media().serve("/a.silk", "VOICEBYTES", "audio/silk");
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
  }
  int replyCall() const { return onBee() ? 34 : 2; }
};

TEST_P(RelayRoadHostileTest, AppIdsThatLeaveTheDataFolderTouchNothingAndLogNothing) {
  bind("9", kOpenid);
  ASSERT_NO_FATAL_FAILURE(click(kOpenid));
  const fs::path sentinel = host().dataDirectory().parent_path() / "sentinel";
  fs::create_directories(sentinel);
  // A fresh record for the group, where the traversing ids lead.
  fs::copy_file(host().dataDirectory() / (std::string(kAppId) + ".txt"), sentinel / "x.txt");
  std::ofstream(sentinel / "keep.txt", std::ios::binary) << "keep";

  const std::vector<std::string> ids = {
      "..",
      "../sentinel/x",
      "..\\sentinel\\x",
      "sentinel/../../sentinel/x",
      "../../x",
      utf8Path(sentinel / "x"),
      "C:x",
      "C:\\x",
      "\\\\?\\C:\\x",
      "CON",
      "nul",
      "COM1",
      "aux.txt",
      "x.",
      "x ",
      "a:b",
      "a*b",
      "a?b",
      "a|b",
      "a<b>",
      "a\"b",
      "\tx",
  };
  for (const std::string& id : ids) {
    // Bound like the good id, so that a request getting through would send.
    ASSERT_TRUE(platform::IniFile(host().gbkDataPath("记录.txt")).write(id, "5", kOpenid)) << id;
  }
  ASSERT_TRUE(dataIni("待记录.txt").readText().empty());
  std::ofstream(host().dataDirectory() / u8"待记录.txt", std::ios::binary) << kOpenid << "/";

  const fs::path above = host().dataDirectory().parent_path();
  const std::map<fs::path, std::string> before = snapshot(above);
  const size_t from = host().calls().size();
  for (const std::string& id : ids) {
    for (std::string_view code : {"3", "4", "5", "7"}) {
      run().relay().send(jsonObject({{"AppID", id},
                                     {"code", std::string(code)},
                                     {"Group", "5"},
                                     {"fs", u8text(u8"无限")},
                                     {"msg_type", "0"},
                                     {"content", base64("你好")},
                                     {"video_url", media().url("/v.mp4")},
                                     {"Audio_url", media().url("/a.silk")}}));
    }
  }
  // A good request after them: its log line is the only one.
  request({{"code", "7"}, {"Group", "8"}});
  ASSERT_TRUE(host().waitForLog("重新绑定->8"));
  std::this_thread::sleep_for(500ms);

  const std::vector<HostCall> calls = host().calls();
  ASSERT_EQ(calls.size(), from + 1);
  EXPECT_EQ(calls[from].field(2), "重新绑定->8");
  EXPECT_EQ(snapshot(above), before);
  EXPECT_TRUE(media().requests().empty());
}

TEST_P(RelayRoadHostileTest, RecordWithAForeignApiMakesNoCall) {
  const std::vector<std::string> apis = {
      "1",
      "12345678",
      std::to_string(std::stoull(host().apiText()) + 16),
      "-1",
      "99999999999999999999999",
      "0x401000",
      "",
  };
  for (size_t i = 0; i < apis.size(); ++i) {
    const std::string openid = "FOREIGN" + std::to_string(i);
    const std::string number = std::to_string(20 + i);
    bind(number, openid);
    ASSERT_TRUE(
        recordFile().write(openid, "机器人", clickKey("m", "e", apis[i].empty() ? "x" : apis[i])));
    ASSERT_TRUE(recordFile().write(openid, "记录时间", recordTimeText(0)));
  }
  const size_t from = host().calls().size();
  for (size_t i = 0; i < apis.size(); ++i) {
    const std::string number = std::to_string(20 + i);
    request({{"Group", number}, {"code", "3"}, {"msg_type", "0"}, {"content", base64("你好")}});
    request({{"Group", number}, {"code", "4"}, {"video_url", media().url("/v.mp4")}});
  }
  // Long enough for every send and its resend 400 ms later.
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(sends(from).empty());
  ASSERT_TRUE(host().running());

  // The next request, for a group with a real click, is served.
  bind("5", kOpenid);
  ASSERT_NO_FATAL_FAILURE(click(kOpenid));
  const size_t next = host().calls().size();
  request({{"Group", "5"}, {"code", "3"}, {"msg_type", "0"}, {"content", base64("你好")}});
  const std::optional<HostCall> sent = waitForSend(replyCall(), 10s, next);
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->field(2), kOpenid);
}

INSTANTIATE_TEST_SUITE_P(BothHosts, RelayRoadHostileTest,
                         ::testing::Values(HostFlavour::kBee, HostFlavour::kCz),
                         [](const ::testing::TestParamInfo<HostFlavour>& info) {
                           return flavourLabel(info.param);
                         });

}  // namespace
}  // namespace vantor::e2e
