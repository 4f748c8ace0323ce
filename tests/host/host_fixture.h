// A fixture for host call tests: a simulated host whose routine is trusted,
// a RobotKey that names it, and the host kind reset around every test.
#ifndef VANTOR_TESTS_HOST_HOST_FIXTURE_H_
#define VANTOR_TESTS_HOST_HOST_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "call_rows.h"
#include "host/host_context.h"
#include "support/simulated_host.h"

namespace vantor::host::testing {

class HostFixture : public ::testing::Test {
 protected:
  explicit HostFixture(std::string_view separator) : host_(separator), separator_(separator) {
    hostContext().trustRoutineAddress(host_.routineAddress());
    hostContext().setHostKind(HostKind::kNone);
  }
  ~HostFixture() override { hostContext().setHostKind(HostKind::kNone); }

  // A RobotKey naming the simulated host, with every key the calls read.
  std::string robotKey() const {
    const std::string api = host_.apiText();
    return vantor::testing::robotKeyJson({{"api", api},
                                          {"plugin_id", kPluginId},
                                          {"msg_id", kMsgId},
                                          {"event_id", kEventId},
                                          {"app_id", kAppId}});
  }

  // Returns the last request's fields, fields[0] being the call number.
  std::vector<std::string> lastFields() const {
    return vantor::testing::splitRequest(host_.lastRequest(), separator_);
  }

  // Joins `pieces` with the separator standing for every "S".
  std::string joined(std::initializer_list<std::string_view> pieces) const {
    std::string text;
    for (std::string_view piece : pieces) {
      text.append(piece == "S" ? separator_ : piece);
    }
    return text;
  }

  vantor::testing::SimulatedHost host_;
  std::string separator_;
};

}  // namespace vantor::host::testing

#endif  // VANTOR_TESTS_HOST_HOST_FIXTURE_H_
