// Voices and videos through the real plugin library in the simulated host,
// with the real voice tools in the run folder: a SILK voice served by the
// media server reaches the group as MP3 (Bee: the cache file's path, which
// holds the MP3 while the call runs; cz: the MP3's bytes), the cache file goes
// afterwards, two voices of one second stay apart, and a cz video reaches the
// host as exactly the served bytes. Groups are bound by real clicks and the
// relay request's seamless binding.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/build_paths.h"
#include "harness/media_server.h"
#include "harness/plugin_scenario.h"
#include "support/child_process.h"

namespace vantor::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kBeeVoiceCall = 36;
constexpr int kCzVideoCall = 3;
constexpr int kCzVoiceCall = 4;
constexpr std::string_view kSuccess = "ROBOT1.0";
constexpr int kSampleRate = 24000;

// A voice in the SILK decoder double's format: its magic after the 0x02 that
// the chat platform's files start with, then s16le mono PCM at 24 kHz.
struct SilkVoice {
  std::string pcm;
  std::string file() const { return std::string("\x02#!SILK_V3") + pcm; }
};

SilkVoice tone(double hertz, double seconds) {
  SilkVoice voice;
  const int samples = static_cast<int>(seconds * kSampleRate);
  for (int i = 0; i < samples; ++i) {
    const auto value = static_cast<int16_t>(
        std::lround(8000.0 * std::sin(2.0 * 3.141592653589793 * hertz * i / kSampleRate)));
    voice.pcm += static_cast<char>(value & 0xFF);
    voice.pcm += static_cast<char>((value >> 8) & 0xFF);
  }
  return voice;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// MP3 as ffmpeg writes it: an ID3v2 tag, or a frame sync right away.
bool looksLikeMp3(const std::string& head) {
  return head.starts_with("ID3") ||
         (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
          (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0);
}

std::string flavourName(const ::testing::TestParamInfo<HostFlavour>& info) {
  return info.param == HostFlavour::kCz ? "Cz" : "Bee";
}

// One connected plugin with the voice tools, a media server and host replies
// that pass the success test (so that nothing is resent).
class MediaRoad {
 public:
  explicit MediaRoad(HostFlavour flavour) : run_(flavour) {}

  // False when a part did not start; then the scenario cannot run.
  bool start() {
    if (!run_.ready() || !host().installVoiceTools() || !run_.connect())
      return false;
    for (int call : {kBeeVoiceCall, kCzVideoCall, kCzVoiceCall})
      host().setReply(call, std::string(kSuccess));
    return true;
  }

  HostProcess& host() { return run_.host(); }
  MediaServer& media() { return media_; }
  bool onCz() { return host().flavour() == HostFlavour::kCz; }
  int voiceCall() { return onCz() ? kCzVoiceCall : kBeeVoiceCall; }

  // A button click in `openid`'s group: the group goes on the pending list
  // and gets a fresh reply-window record.
  void click(const std::string& openid) {
    const std::string key = host().robotKey();
    const EntryResult result =
        onCz()
            ? host().call("cz_通常事件", {key, "", openid, "", "", "INTERACTION_CREATE", ""})
            : host().call("Bee_收到通常事件", {key, openid, "3", "4", "INTERACTION_CREATE", "6"});
    ASSERT_TRUE(result.ok) << result.error;
  }

  // A relay request of `code` for relay group `group` that binds it to the
  // newest clicked group; `media` is the request's own member.
  void request(std::string_view code, std::string_view group, std::string_view mediaMember,
               const std::string& url) {
    run_.relay().send(u8text(u8R"({"AppID":"102030","code":")") + std::string(code) +
                      u8text(u8R"(","Group":")") + std::string(group) +
                      u8text(u8R"(","fs":"无限",")") + std::string(mediaMember) + "\":\"" + url +
                      "\"}");
  }

  // The first `count` calls of `number`, in call order (fewer on time-out).
  std::vector<HostCall> callsOf(int number, size_t count, std::chrono::milliseconds wait = 20s) {
    host().waitForCall(
        [&, seen = size_t{0}](const HostCall& call) mutable {
          return call.number() == number && ++seen == count;
        },
        wait);
    std::vector<HostCall> found;
    for (const HostCall& call : host().calls()) {
      if (call.number() == number && found.size() < count)
        found.push_back(call);
    }
    return found;
  }

  // The files in the data folder's "缓存" once none is left, or when `wait`
  // has passed.
  std::vector<fs::path> cacheFilesAfter(std::chrono::milliseconds wait) {
    const fs::path folder = host().dataDirectory() / u8"缓存";
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
      std::vector<fs::path> files;
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(folder, error))
        files.push_back(entry.path());
      if (files.empty() || std::chrono::steady_clock::now() >= end)
        return files;
      std::this_thread::sleep_for(50ms);
    }
  }

  // The MP3 that the run folder's ffmpeg makes of `voice`'s PCM with the
  // plugin's options: what the group must be given.
  std::optional<std::string> expectedMp3(const SilkVoice& voice, std::string_view name) {
    const fs::path folder = host().runDirectory() / u8"expected";
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path pcm = folder / (std::string(name) + ".pcm");
    const fs::path mp3 = folder / (std::string(name) + ".mp3");
    std::ofstream(pcm, std::ios::binary) << voice.pcm;
    testing::ChildProcess ffmpeg(
        host().runDirectory() / u8"main" / u8"ffmpeg.exe",
        {"-nostdin", "-loglevel", "error", "-f", "s16le", "-ar", std::to_string(kSampleRate), "-ac",
         "1", "-i", utf8Path(pcm), utf8Path(mp3)},
        folder);
    if (!ffmpeg.started() || ffmpeg.wait(30s) != 0)
      return std::nullopt;
    return readFile(mp3);
  }

 private:
  PluginScenario run_;
  MediaServer media_;
};

class VoiceTest : public ::testing::TestWithParam<HostFlavour> {
 protected:
  void SetUp() override {
    if (pluginLibrary().empty())
      GTEST_SKIP() << "this build has no plugin library";
    ASSERT_TRUE(road_.start());
  }
  void TearDown() override {
    if (!pluginLibrary().empty())
      road_.host().disable();
  }

  // Checks that `call` sent the voice `mp3` into `openid` as the reply to the
  // click, in this host's form.
  void expectVoice(const HostCall& call, const std::string& openid, const std::string& mp3) {
    EXPECT_EQ(call.field(2), openid);
    ASSERT_TRUE(call.handed.has_value());
    EXPECT_TRUE(call.handed->holds(mp3))
        << "length " << call.handed->length << " of " << mp3.size();
    EXPECT_TRUE(looksLikeMp3(call.handed->head));
    if (road_.onCz()) {
      EXPECT_EQ(call.field(5), "假");
      EXPECT_EQ(call.field(6), "msg-e2e");
      EXPECT_EQ(call.field(7), "event-e2e");
    } else {
      const std::string path = call.field(3);
      // The data folder's path ends with a backslash, and the hosts have
      // always been given the second one before 缓存.
      EXPECT_NE(path.find("\\\\缓存\\qd_"), std::string::npos) << path;
      EXPECT_TRUE(path.ends_with(".mp3")) << path;
      EXPECT_EQ(call.field(4), "1");
      EXPECT_EQ(call.field(5), "msg-e2e");
      EXPECT_EQ(call.field(6), "event-e2e");
    }
  }

  MediaRoad road_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(BothHosts, VoiceTest,
                         ::testing::Values(HostFlavour::kBee, HostFlavour::kCz), flavourName);

TEST_P(VoiceTest, SilkVoiceReachesTheGroupAsMp3AndItsCacheFileGoes) {
  const SilkVoice voice = tone(440, 0.5);
  const std::optional<std::string> mp3 = road_.expectedMp3(voice, "a");
  ASSERT_TRUE(mp3.has_value());
  road_.media().serve("/a.silk", voice.file());
  road_.click("GROUPA");
  road_.request("5", "5", "Audio_url", road_.media().url("/a.silk"));

  const std::vector<HostCall> sent = road_.callsOf(road_.voiceCall(), 1);
  ASSERT_EQ(sent.size(), 1u);
  expectVoice(sent[0], "GROUPA", *mp3);
  EXPECT_TRUE(road_.host().waitForLog("silk解码->解码成功"));
  EXPECT_TRUE(road_.cacheFilesAfter(5s).empty());
}

TEST_P(VoiceTest, TwoVoicesOfOneSecondEachReachTheirOwnGroup) {
  const std::map<std::string, SilkVoice> voices = {{"5", tone(440, 0.4)}, {"6", tone(880, 0.9)}};
  std::map<std::string, std::string> mp3s;
  for (const auto& [group, voice] : voices) {
    const std::optional<std::string> mp3 = road_.expectedMp3(voice, group);
    ASSERT_TRUE(mp3.has_value());
    mp3s[group] = *mp3;
    road_.media().serve("/" + group + ".silk", voice.file());
  }
  road_.click("GROUPA");
  road_.click("GROUPB");
  // Both requests right after a second begins, so that their cache files are
  // named in the same second.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::this_thread::sleep_for(std::chrono::seconds(1) -
                              (now - std::chrono::duration_cast<std::chrono::seconds>(now)));
  for (const auto& [group, voice] : voices)
    road_.request("5", group, "Audio_url", road_.media().url("/" + group + ".silk"));

  const std::vector<HostCall> sent = road_.callsOf(road_.voiceCall(), 2);
  ASSERT_EQ(sent.size(), 2u);
  // Which number took which clicked group is the binders' race: the
  // bindings' log lines tell.
  std::map<std::string, std::string> groupOf;
  for (const std::string openid : {"GROUPA", "GROUPB"}) {
    for (const auto& [group, voice] : voices) {
      if (road_.host().logCount("无感绑定->" + group + "->" + openid) == 1)
        groupOf[openid] = group;
    }
  }
  ASSERT_EQ(groupOf.size(), 2u);
  ASSERT_NE(groupOf["GROUPA"], groupOf["GROUPB"]);
  for (const HostCall& call : sent) {
    SCOPED_TRACE(call.field(2));
    ASSERT_EQ(groupOf.count(call.field(2)), 1u);
    expectVoice(call, call.field(2), mp3s[groupOf[call.field(2)]]);
  }
  EXPECT_NE(sent[0].field(2), sent[1].field(2));
  if (!road_.onCz()) {
    EXPECT_NE(sent[0].field(3), sent[1].field(3));
  }
  EXPECT_TRUE(road_.cacheFilesAfter(5s).empty());
}

class CzVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (pluginLibrary().empty())
      GTEST_SKIP() << "this build has no plugin library";
    ASSERT_TRUE(road_.start());
  }
  void TearDown() override {
    if (!pluginLibrary().empty())
      road_.host().disable();
  }

  MediaRoad road_{HostFlavour::kCz};
};

TEST_F(CzVideoTest, VideoReachesTheHostAsExactlyTheServedBytes) {
  // Every byte value, zeros among them: a copy taken as a text would end at
  // the first zero.
  std::string video;
  for (int i = 0; i < 70000; ++i)
    video += static_cast<char>((i * 7 + i / 256) & 0xFF);
  road_.media().serve("/v.mp4", video, "video/mp4");
  road_.click("GROUPV");
  road_.request("4", "7", "video_url", road_.media().url("/v.mp4"));

  const std::vector<HostCall> sent = road_.callsOf(kCzVideoCall, 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field(2), "GROUPV");
  ASSERT_TRUE(sent[0].handed.has_value());
  EXPECT_TRUE(sent[0].handed->holds(video)) << "length " << sent[0].handed->length;
  EXPECT_EQ(sent[0].handed->head, video.substr(0, 16));
  EXPECT_EQ(sent[0].field(5), "msg-e2e");
  EXPECT_EQ(sent[0].field(6), "event-e2e");
}

}  // namespace
}  // namespace vantor::e2e
