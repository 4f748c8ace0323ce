// A fixture for plugin core tests: a cz host that records the plugin's calls
// and answers each with the empty text, trusted, a RobotKey naming it as the
// current key, and a scratch data directory in force; all reset afterwards.
//
// The recorder answers from one static empty text instead of a per-thread
// buffer: a large thread-local buffer in the test program would leave no room
// for the small stacks some of the plugin's threads start with natively (the
// C library places static thread-locals on every thread's stack).
#ifndef VANTOR_TESTS_CORE_CORE_FIXTURE_H_
#define VANTOR_TESTS_CORE_CORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>

#include <string>
#include <string_view>
#include <vector>

#include "core/program_globals.h"
#include "host/cz_call_table.h"
#include "host/host_context.h"
#include "platform/files.h"
#include "platform/host_routine.h"
#include "support/files_scratch.h"

namespace vantor::core::testing {

inline constexpr std::string_view kTestAppId = "102030";

// The recording host routine; one process-wide recording.
class RecordingHost {
 public:
  static const char* VANTOR_HOST_API_CALL answer(const char* request) {
    RecordingHost& host = instance();
    std::lock_guard<std::mutex> hold(host.lock_);
    host.requests_.emplace_back(request != nullptr ? request : "");
    return "";
  }

  static RecordingHost& instance() {
    static RecordingHost* const host = new RecordingHost();
    return *host;
  }

  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }
  void clearRequests() {
    std::lock_guard<std::mutex> hold(lock_);
    requests_.clear();
  }
  uintptr_t routineAddress() const { return reinterpret_cast<uintptr_t>(&answer); }
  std::string apiText() const { return std::to_string(routineAddress()); }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
};

// Returns the fields of `request` between the cz separators.
inline std::vector<std::string> requestFields(std::string_view request) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (size_t at = request.find(host::kCzSeparator); at != std::string_view::npos;
       at = request.find(host::kCzSeparator, from)) {
    fields.emplace_back(request.substr(from, at - from));
    from = at + host::kCzSeparator.size();
  }
  fields.emplace_back(request.substr(from));
  return fields;
}

class CoreFixture : public ::testing::Test {
 protected:
  CoreFixture() : host_(RecordingHost::instance()) {
    host_.clearRequests();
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
    return "{\"api\":\"" + api + "\",\"app_id\":\"" + std::string(kTestAppId) + "\"}";
  }

  // The scratch folder as the plugin names its data directory.
  std::string dataDirectory() const { return scratch_.path() + "\\"; }

  // The texts the plugin wrote to the host's log, in order.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const std::string& request : host_.requests()) {
      const std::vector<std::string> fields = requestFields(request);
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
  RecordingHost& host_;
};

}  // namespace vantor::core::testing

#endif  // VANTOR_TESTS_CORE_CORE_FIXTURE_H_
