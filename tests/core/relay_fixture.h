// Test support for the relay road: a test clock whose time moves on at each
// pause, a data folder of its own, a simulated host whose routine is trusted,
// and helpers that write the binding, pending and reply-window files as the
// host events would.
#ifndef VANTOR_TESTS_CORE_RELAY_FIXTURE_H_
#define VANTOR_TESTS_CORE_RELAY_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/group_binding_file.h"
#include "core/pending_group_list.h"
#include "core/program_globals.h"
#include "core/reply_window_record.h"
#include "host/bee_call_table.h"
#include "host/cz_call_table.h"
#include "host/host_context.h"
#include "json/script_json.h"
#include "platform/files.h"
#include "support/files_scratch.h"
#include "support/simulated_host.h"
#include "test_clock.h"

namespace vantor::core::testing {

inline constexpr std::string_view kAppId = "102030";
inline constexpr std::string_view kGroup = "123456";
inline constexpr std::string_view kOpenid = "GROUPOPENID1";
inline constexpr std::string_view kClickMsgId = "click-msg-7";
inline constexpr std::string_view kClickEventId = "click-event-7";

// The fixture: a data folder "data" inside a scratch folder, the test clock
// installed, a simulated host of the chosen kind.
class RelayFixture : public ::testing::Test {
 protected:
  explicit RelayFixture(host::HostKind kind = host::HostKind::kBee)
      : kind_(kind), host_(kind == host::HostKind::kCz ? host::kCzSeparator : host::kBeeSeparator) {
    host::hostContext().trustRoutineAddress(host_.routineAddress());
    host::hostContext().setHostKind(kind);
    host::hostContext().setCurrentRobotKey(operatorKey());
    platform::createDirectory(scratch_.join("data"));
    directory_ = scratch_.join("data") + "\\";
    setDataDirectory(directory_);
    setCoreClock(&clock_);
  }
  ~RelayFixture() override {
    setCoreClock(nullptr);
    setDataDirectory("");
    host::hostContext().setHostKind(host::HostKind::kNone);
    host::hostContext().setCurrentRobotKey("");
  }

  const std::string& separator() const {
    static const std::string bee(host::kBeeSeparator), cz(host::kCzSeparator);
    return kind_ == host::HostKind::kCz ? cz : bee;
  }

  // The key of an interaction in the group: a click's msg_id and event_id.
  std::string clickKey() const {
    const std::string api = host_.apiText();
    return vantor::testing::robotKeyJson({{"api", api},
                                          {"plugin_id", "plugin-9"},
                                          {"msg_id", kClickMsgId},
                                          {"event_id", kClickEventId},
                                          {"app_id", kAppId}});
  }
  // The key the host passed to the last entry point (the log lines' key).
  std::string operatorKey() const {
    const std::string api = host_.apiText();
    return vantor::testing::robotKeyJson({{"api", api},
                                          {"plugin_id", "plugin-9"},
                                          {"msg_id", ""},
                                          {"event_id", ""},
                                          {"app_id", kAppId}});
  }

  void bind(std::string_view group = kGroup, std::string_view openid = kOpenid) {
    ASSERT_TRUE(GroupBindingFile(directory_).bind(kAppId, group, openid));
  }
  std::string bindingOf(std::string_view group = kGroup) {
    return GroupBindingFile(directory_).lookup(kAppId, group);
  }
  // Records an interaction `ageSeconds` before the clock's now.
  void recordClick(int64_t ageSeconds, std::string_view openid = kOpenid) {
    recordClickWithKey(clickKey(), ageSeconds, openid);
  }
  void recordClickWithKey(const std::string& key, int64_t ageSeconds,
                          std::string_view openid = kOpenid) {
    const platform::CalendarTime then = clock_.timeAt(clock_.elapsedSeconds() - ageSeconds);
    ASSERT_TRUE(ReplyWindowRecord(directory_, kAppId).record(openid, key, then));
  }
  void writePending(std::string_view text) {
    ASSERT_TRUE(platform::writeFileBytes(directory_ + "待记录.txt", text));
  }
  std::string pendingText() { return platform::readFileBytes(directory_ + "待记录.txt"); }

  json::ScriptJson request(std::string_view text) {
    json::ScriptJson loaded;
    EXPECT_TRUE(loaded.parse(text)) << text;
    return loaded;
  }

  // The fields of every host request with call number `number`.
  std::vector<std::vector<std::string>> callsOf(int number) const { return host_.callsOf(number); }
  // The texts of the host's log calls (call 1), in order.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& fields : callsOf(1))
      lines.push_back(fields.size() > 2 ? fields[2] : std::string());
    return lines;
  }
  // Host calls other than log lines.
  size_t sendCount() const { return host_.callCount() - callsOf(1).size(); }

  host::HostKind kind_;
  vantor::testing::ScratchDirectory scratch_;
  std::string directory_;
  TestClock clock_{{2026, 12, 27, 10, 0, 0, 0}, TestClock::Flow::kAdvancesAtPauses};
  vantor::testing::SimulatedHost host_;
};

}  // namespace vantor::core::testing

#endif  // VANTOR_TESTS_CORE_RELAY_FIXTURE_H_
