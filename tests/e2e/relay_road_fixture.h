// RelayRoadTest: the fixture of the relay-road scenarios. It runs the real
// plugin in the simulated host on the Bee or the cz host, connected to the
// loopback relay server, with a media server for the URLs of the requests.
// Reply contexts are recorded by real button clicks through the host's event
// export; every send call of the host answers success unless a scenario
// scripts another reply.
//
// Texts are GBK bytes unless a name says UTF-8 (the relay frames).
//
// Thread-safe as its parts are; a scenario drives it from the test's thread.
#ifndef VANTOR_TESTS_E2E_RELAY_ROAD_FIXTURE_H_
#define VANTOR_TESTS_E2E_RELAY_ROAD_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "harness/build_paths.h"
#include "harness/media_server.h"
#include "harness/plugin_scenario.h"
#include "platform/calendar_time.h"
#include "platform/ini_file.h"
#include "platform/local_time.h"

namespace vantor::e2e {

inline std::string flavourLabel(HostFlavour flavour) {
  return flavour == HostFlavour::kCz ? "Cz" : "Bee";
}

// Standard Base64 of `bytes`.
inline std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0})
      out += kAlphabet[(n >> shift) & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    out += std::string{kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned n =
        static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out +=
        std::string{kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
  }
  return out;
}

// A JSON object text of string members, in order (names and values UTF-8).
inline std::string jsonObject(const std::vector<std::pair<std::string, std::string>>& members) {
  auto quoted = [](std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\')
        out += '\\';
      if (c == '\t') {
        out += "\\t";
        continue;
      }
      out += c;
    }
    return out + "\"";
  };
  std::string json = "{";
  for (const auto& [name, value] : members) {
    if (json.size() > 1)
      json += ",";
    json += quoted(name) + ":" + quoted(value);
  }
  return json + "}";
}

// The 记录时间 text of the local time `secondsAgo` seconds before now, in its
// full form (every unit written).
inline std::string recordTimeText(int secondsAgo) {
  // From the whole second now, so that the plugin's age in whole seconds is
  // never less than `secondsAgo` (the conversion back rounds to seconds).
  platform::CalendarTime now = platform::localTimeNow();
  now.millisecond = 0;
  const double then =
      platform::calendarTimeToDateTime(now) - static_cast<double>(secondsAgo) / 86400.0;
  const platform::CalendarTime t =
      platform::dateTimeToCalendarTime(then).value_or(platform::CalendarTime{});
  return std::to_string(t.year) + "年" + std::to_string(t.month) + "月" + std::to_string(t.day) +
         "日" + std::to_string(t.hour) + "时" + std::to_string(t.minute) + "分" +
         std::to_string(t.second) + "秒";
}

class RelayRoadTest : public ::testing::Test {
 protected:
  static constexpr std::string_view kAppId = HostProcess::kAppId;
  static constexpr std::string_view kClickMsgId = "msg-click-7";
  static constexpr std::string_view kClickEventId = "evt-click-7";
  static constexpr std::string_view kSuccess = "ROBOT1.0 ok";
  static constexpr int kLogCall = 1;
  static constexpr int kBeeAppIdCall = 48;
  using Clock = std::chrono::system_clock;

  // Starts the plugin on `flavour`, connected. Use with ASSERT_NO_FATAL_FAILURE.
  void start(HostFlavour flavour) {
    if (pluginLibrary().empty())
      GTEST_SKIP() << "this build has no plugin library";
    run_ = std::make_unique<PluginScenario>(flavour);
    ASSERT_TRUE(run_->ready());
    if (!run_->connect()) {
      std::string logs;
      for (const std::string& line : host().logs())
        logs += "\n  " + line;
      FAIL() << "the plugin did not connect; the note service saw "
             << run_->shareNote().requests().size() << " lookups; host log (GBK):" << logs;
    }
    for (int number :
         onBee() ? std::vector<int>{34, 35, 36, 39, 41} : std::vector<int>{2, 3, 4, 6, 7, 36})
      host().setReply(number, std::string(kSuccess));
  }
  void TearDown() override {
    if (run_ && run_->ready())
      run_->host().disable();
  }

  PluginScenario& run() { return *run_; }
  HostProcess& host() const { return run_->host(); }
  MediaServer& media() { return media_; }
  bool onBee() const { return host().flavour() == HostFlavour::kBee; }

  // The host's RobotKey with the ids of one interaction.
  std::string clickKey(std::string_view msgId = kClickMsgId,
                       std::string_view eventId = kClickEventId, std::string_view api = {}) const {
    return "{\"api\":\"" + (api.empty() ? host().apiText() : std::string(api)) +
           "\",\"plugin_id\":\"" + std::string(HostProcess::kPluginId) + "\",\"msg_id\":\"" +
           std::string(msgId) + "\",\"event_id\":\"" + std::string(eventId) + "\",\"app_id\":\"" +
           std::string(kAppId) + "\"}";
  }

  // A button click in group `openid`, with the argument layout of the host.
  void click(std::string_view openid, const std::string& key) {
    const std::string kind = "INTERACTION_CREATE";
    const EntryResult result =
        onBee() ? host().call("Bee_收到通常事件", {key, std::string(openid), "3", "4", kind, "6"})
                : host().call("cz_通常事件", {key, "1", std::string(openid), "4", "5", kind, "7"});
    ASSERT_TRUE(result.ok) << result.error;
  }
  void click(std::string_view openid) { click(openid, clickKey()); }

  platform::IniFile dataIni(std::string_view gbkName) const {
    return platform::IniFile(host().gbkDataPath(gbkName));
  }
  platform::IniFile recordFile() const { return dataIni(std::string(kAppId) + ".txt"); }
  // Binds relay group `number` to `openid` in 记录.txt.
  void bind(std::string_view number, std::string_view openid) const {
    ASSERT_TRUE(dataIni("记录.txt").write(kAppId, number, openid));
  }
  std::string bindingOf(std::string_view number) const {
    return dataIni("记录.txt").read(kAppId, number);
  }
  // Dates the record of `openid` `secondsAgo` seconds back.
  void ageRecord(std::string_view openid, int secondsAgo) const {
    ASSERT_FALSE(recordFile().read(openid, "机器人").empty());
    ASSERT_TRUE(recordFile().write(openid, "记录时间", recordTimeText(secondsAgo)));
  }

  // A relay request of this bot: {"AppID":"102030", members...}.
  void request(const std::vector<std::pair<std::string, std::string>>& members) {
    std::vector<std::pair<std::string, std::string>> all = {{"AppID", std::string(kAppId)}};
    all.insert(all.end(), members.begin(), members.end());
    run_->relay().send(jsonObject(all));
  }

  // The calls since `from` that are neither log lines nor Bee's app-id queries.
  std::vector<HostCall> sends(size_t from = 0) const {
    std::vector<HostCall> out;
    const std::vector<HostCall> all = host().calls();
    for (size_t i = from; i < all.size(); ++i) {
      if (all[i].number() != kLogCall && all[i].number() != kBeeAppIdCall)
        out.push_back(all[i]);
    }
    return out;
  }
  std::optional<HostCall> waitForSend(int number,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                      size_t from = 0) {
    return host().waitForCall([number](const HostCall& call) { return call.number() == number; },
                              timeout, from);
  }
  // Waits until `count` sends have been made since `from`.
  bool waitForSends(size_t count, std::chrono::milliseconds timeout, size_t from = 0) const {
    const auto end = Clock::now() + timeout;
    while (sends(from).size() < count) {
      if (Clock::now() >= end)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // The position after `call` in calls(), for waitForCall's `from`.
  size_t indexAfter(const HostCall& call) const {
    const std::vector<HostCall> all = host().calls();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].sequence == call.sequence)
        return i + 1;
    }
    return all.size();
  }
  // The log calls whose text starts with `gbkPrefix`.
  std::vector<HostCall> logCalls(std::string_view gbkPrefix) const {
    std::vector<HostCall> out;
    for (const HostCall& call : host().calls()) {
      if (call.number() == kLogCall && call.field(2).starts_with(gbkPrefix))
        out.push_back(call);
    }
    return out;
  }

  // The next frame from the plugin that is a JSON object (heartbeats skipped).
  std::optional<RelayServer::Frame> nextObjectFrame(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
      std::optional<RelayServer::Frame> frame =
          run_->relay().nextFrame(std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
      if (frame && !frame->text.empty() && frame->text.front() == '{')
        return frame;
    }
    return std::nullopt;
  }

  MediaServer media_;
  std::unique_ptr<PluginScenario> run_;
};

inline long long millisecondsBetween(std::chrono::system_clock::time_point from,
                                     std::chrono::system_clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

}  // namespace vantor::e2e

#endif  // VANTOR_TESTS_E2E_RELAY_ROAD_FIXTURE_H_
