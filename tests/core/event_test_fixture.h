// A fixture for the event and group-message handlers: a scratch data
// directory made the plugin's, a simulated host of the kind under test whose
// routine is trusted, and a core clock that stands still at a chosen time.
// The bot's application id is kAppId on both hosts (Bee answers call 48 with
// it, cz keys carry it).
#ifndef VANTOR_TESTS_CORE_EVENT_TEST_FIXTURE_H_
#define VANTOR_TESTS_CORE_EVENT_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/program_globals.h"
#include "host/bee_call_table.h"
#include "host/cz_call_table.h"
#include "host/host_context.h"
#include "platform/files.h"
#include "support/files_scratch.h"
#include "support/simulated_host.h"
#include "test_clock.h"

namespace vantor::core::testing {

inline constexpr std::string_view kAppId = "102030";
inline constexpr int kBeeAppIdCall = 48;

inline std::string_view separatorOf(host::HostKind kind) {
  return kind == host::HostKind::kCz ? host::kCzSeparator : host::kBeeSeparator;
}

inline std::string hostName(const ::testing::TestParamInfo<host::HostKind>& info) {
  return info.param == host::HostKind::kCz ? "Cz" : "Bee";
}

class EventFixture : public ::testing::TestWithParam<host::HostKind> {
 protected:
  EventFixture() : host_(separatorOf(GetParam())), directory_(scratch_.path() + "\\") {
    setDataDirectory(directory_);
    host::hostContext().trustRoutineAddress(host_.routineAddress());
    host::hostContext().setHostKind(GetParam());
    host_.setReply(kBeeAppIdCall, std::string(kAppId));
    setCoreClock(&clock_);
  }
  ~EventFixture() override {
    setCoreClock(nullptr);
    host::hostContext().setHostKind(host::HostKind::kNone);
    setDataDirectory("");
  }

  bool onCz() const { return GetParam() == host::HostKind::kCz; }

  // A RobotKey naming the simulated host; `msgId` tells keys apart.
  std::string robotKey(std::string_view msgId = "m1") const {
    const std::string api = host_.apiText();
    return vantor::testing::robotKeyJson({{"api", api},
                                          {"plugin_id", "p1"},
                                          {"msg_id", msgId},
                                          {"event_id", "e1"},
                                          {"app_id", kAppId}});
  }

  std::string path(std::string_view name) const { return directory_ + std::string(name); }
  std::string fileText(std::string_view name) const { return platform::readFileBytes(path(name)); }
  void writeFile(std::string_view name, std::string_view text) const {
    ASSERT_TRUE(platform::writeFileBytes(path(name), text));
  }

  // The host calls made, as field lists, leaving out the Bee app-id queries.
  std::vector<std::vector<std::string>> sends() const {
    std::vector<std::vector<std::string>> calls;
    for (const std::string& request : host_.requests()) {
      std::vector<std::string> fields =
          vantor::testing::splitRequest(request, separatorOf(GetParam()));
      if (fields[0] != std::to_string(kBeeAppIdCall)) {
        calls.push_back(std::move(fields));
      }
    }
    return calls;
  }
  std::vector<std::string> sentCallNumbers() const {
    std::vector<std::string> numbers;
    for (const auto& fields : sends()) {
      numbers.push_back(fields[0]);
    }
    return numbers;
  }

  // The host's own call numbers.
  std::string replyCall() const { return onCz() ? "2" : "34"; }
  std::string buttonCall() const { return onCz() ? "18" : "65"; }
  std::string followUpCall() const { return onCz() ? "9" : "51"; }

  vantor::testing::ScratchDirectory scratch_;
  vantor::testing::SimulatedHost host_;
  std::string directory_;
  TestClock clock_{{2025, 6, 8, 10, 5, 3, 0}};
};

}  // namespace vantor::core::testing

#endif  // VANTOR_TESTS_CORE_EVENT_TEST_FIXTURE_H_
