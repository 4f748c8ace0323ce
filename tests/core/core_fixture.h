// A fixture for plugin core tests: the cz host simulated and trusted, a
// RobotKey naming it as the current key, and a scratch data directory in
// force; all reset afterwards.
#ifndef VANTOR_TESTS_CORE_CORE_FIXTURE_H_
#define VANTOR_TESTS_CORE_CORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/program_globals.h"
#include "host/cz_call_table.h"
#include "host/host_context.h"
#include "platform/files.h"
#include "support/files_scratch.h"
#include "support/simulated_host.h"

namespace vantor::core::testing {

inline constexpr std::string_view kTestAppId = "102030";

class CoreFixture : public ::testing::Test {
 protected:
  CoreFixture() : host_(host::kCzSeparator) {
    host::HostContext& context = host::hostContext();
    context.trustRoutineAddress(host_.routineAddress());
    context.setHostKind(host::HostKind::kCz);
    context.setCurrentRobotKey(robotKey());
    setDataDirectory(dataDirectory());
  }
  ~CoreFixture() override {
    host::hostContext().setHostKind(host::HostKind::kNone);
    setDataDirectory({});
  }

  std::string robotKey() const {
    const std::string api = host_.apiText();
    return vantor::testing::robotKeyJson({{"api", api}, {"app_id", kTestAppId}});
  }

  // The scratch folder as the plugin names its data directory.
  std::string dataDirectory() const { return scratch_.path() + "\\"; }

  // The texts the plugin wrote to the host's log, in order.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const std::string& request : host_.requests()) {
      const std::vector<std::string> fields =
          vantor::testing::splitRequest(request, host::kCzSeparator);
      // The cz log call: plugin id, text, application id.
      if (fields.size() >= 3 && fields[0] == "1") {
        lines.push_back(fields[2]);
      }
    }
    return lines;
  }

  // The log lines that begin with `prefix`.
  std::vector<std::string> logLinesStartingWith(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : logLines()) {
      if (line.starts_with(prefix)) {
        found.push_back(line);
      }
    }
    return found;
  }

  std::string readDataFile(std::string_view name) const {
    return platform::readFileBytes(dataDirectory() + std::string(name));
  }
  void writeDataFile(std::string_view name, std::string_view bytes) const {
    ASSERT_TRUE(platform::writeFileBytes(dataDirectory() + std::string(name), bytes));
  }

  vantor::testing::ScratchDirectory scratch_;
  vantor::testing::SimulatedHost host_;
};

}  // namespace vantor::core::testing

#endif  // VANTOR_TESTS_CORE_CORE_FIXTURE_H_
