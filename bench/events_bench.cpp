// The host events' and group messages' busy path: one button click
// (INTERACTION_CREATE: the list lock, the binding and pending-list edits, the
// record) and one recorded plain group message (the 不接at read, the record),
// each with reply-window files of 1,000 and 10,000 sections and ~400-byte
// robot keys, against the floor of plain file reads and rewrites of the same
// files that any handler of these rules has to make; and the 后端状态 round
// trip through a simulated host on both hosts, against one bare send of the
// same report. Each pair is timed in one loop, so that "ratio" compares like
// with like.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_directory.h"
#include "core/group_commands.h"
#include "core/host_events.h"
#include "core/program_globals.h"
#include "host/bee_call_table.h"
#include "host/bee_host_api.h"
#include "host/cz_call_table.h"
#include "host/cz_host_api.h"
#include "host/host_context.h"
#include "platform/files.h"
#include "platform/number_text.h"
#include "support/simulated_host.h"

namespace {

using vantor::host::HostKind;
using vantor::platform::formatInteger;

constexpr const char* kAppId = "102000001";
constexpr std::string_view kUnboundGroup = "UNBOUNDGROUPAAAAAAAAAAAAAAAAAAAA";

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A 32-character openid, as the hosts give them.
std::string openidOf(int index) {
  std::string id = formatInteger(index);
  return std::string(32 - id.size(), 'A').append(id);
}

// A cz RobotKey of about the hosts' size naming `host`'s routine.
std::string robotKeyOf(const vantor::testing::SimulatedHost& host, int index) {
  std::string key = "{\"api\":\"" + host.apiText() +
                    "\",\"plugin_id\":\"plugin-0001\",\"app_id\":\"" + kAppId + "\",\"msg_id\":\"" +
                    formatInteger(index) + "-";
  return key.append(400 - key.size() - 2, 'm').append("\"}");
}

// The plugin's data files with a reply-window file of `sections` groups, a
// binding file of 100 groups and an empty pending list, plus a copy of each
// for the floor; a cz host with the plugin pointed at them.
class EventFiles {
 public:
  explicit EventFiles(int sections) : host_(vantor::host::kCzSeparator) {
    vantor::host::hostContext().trustRoutineAddress(host_.routineAddress());
    vantor::host::hostContext().setHostKind(HostKind::kCz);
    vantor::core::setDataDirectory(directory_.directory());
    std::string record;
    for (int i = 0; i < sections; ++i) {
      record.append("[").append(openidOf(i)).append("]\r\n机器人=");
      record.append(robotKeyOf(host_, i)).append("\r\n记录时间=2025年6月8日10时5分3秒\r\n");
    }
    std::string bindings = std::string("[") + kAppId + "]\r\n";
    for (int i = 0; i < 100; ++i) {
      bindings.append(formatInteger(i)).append("=").append(openidOf(i)).append("\r\n");
    }
    directory_.put(std::string(kAppId) + ".txt", record);
    directory_.put("记录.txt", bindings);
    directory_.put("待记录.txt", "");
    directory_.put("配置.ini", std::string("[") + kAppId + "]\r\n按钮ID=\r\n");
    recordCopy_ = directory_.put("record-copy.txt", record);
    bindingsCopy_ = directory_.put("bindings-copy.txt", bindings);
    pendingCopy_ = directory_.put("pending-copy.txt", "");
    configCopy_ = directory_.put("config-copy.txt", std::string("[") + kAppId + "]\r\n按钮ID=\r\n");
    key_ = robotKeyOf(host_, sections / 2);
  }
  ~EventFiles() {
    vantor::host::hostContext().setHostKind(HostKind::kNone);
    vantor::core::setDataDirectory("");
  }

  const std::string& key() const { return key_; }

  // The I/O of a click: the binding file read twice, the pending list read
  // and written, the record file read and replaced.
  void clickFloor() const {
    for (int i = 0; i < 2; ++i) {
      benchmark::DoNotOptimize(vantor::platform::readFileBytes(bindingsCopy_));
    }
    const std::string pending = vantor::platform::readFileBytes(pendingCopy_);
    benchCheck(vantor::platform::writeFileBytes(pendingCopy_, pending), "write the pending list");
    recordFloor();
  }
  // The I/O of a recorded message: the settings read, the record read and replaced.
  void messageFloor() const {
    benchmark::DoNotOptimize(vantor::platform::readFileBytes(configCopy_));
    recordFloor();
  }

 private:
  void recordFloor() const {
    const std::string record = vantor::platform::readFileBytes(recordCopy_);
    benchCheck(vantor::platform::replaceFileBytes(recordCopy_, record), "replace the record");
  }

  BenchDirectory directory_;
  vantor::testing::SimulatedHost host_;
  std::string recordCopy_, bindingsCopy_, pendingCopy_, configCopy_;
  std::string key_;
};

void report(benchmark::State& state, const char* name, double ours, double floor) {
  const double runs = static_cast<double>(state.iterations());
  state.counters[std::string(name) + "_us"] = ours / runs * 1e6;
  state.counters["floor_us"] = floor / runs * 1e6;
  state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}

// A click in an unbound group adds an entry each time; the remove that follows
// (a click after binding would make it) keeps the list from growing, and is
// timed apart.
void BM_InteractionCreate(benchmark::State& state) {
  const EventFiles files(static_cast<int>(state.range(0)));
  double ours = 0;
  double floor = 0;
  for (auto _ : state) {
    const double start = seconds();
    vantor::core::handleHostEvent(HostKind::kCz, files.key(), kUnboundGroup, "INTERACTION_CREATE");
    const double middle = seconds();
    files.clickFloor();
    ours += middle - start;
    floor += seconds() - middle;
    state.PauseTiming();
    benchCheck(vantor::platform::writeFileBytes(vantor::core::dataDirectory() + "待记录.txt", ""),
               "empty the pending list");
    state.ResumeTiming();
  }
  report(state, "click", ours, floor);
}

void BM_RecordedGroupMessage(benchmark::State& state) {
  const EventFiles files(static_cast<int>(state.range(0)));
  const std::string group = openidOf(static_cast<int>(state.range(0)) / 2);
  double ours = 0;
  double floor = 0;
  for (auto _ : state) {
    const double start = seconds();
    vantor::core::handleGroupMessage(HostKind::kCz, files.key(), group, "hello");
    const double middle = seconds();
    files.messageFloor();
    ours += middle - start;
    floor += seconds() - middle;
  }
  report(state, "message", ours, floor);
}

// 后端状态 on a stopped plugin: the report's queries and the reply through
// the simulated host's routine (Bee: call 48 for the app id, then call 34; cz:
// call 30, then call 2), against one bare send of the same report.
void BM_StatusReport(benchmark::State& state) {
  const HostKind kind = state.range(0) == 1 ? HostKind::kBee : HostKind::kCz;
  vantor::testing::SimulatedHost host(kind == HostKind::kBee ? vantor::host::kBeeSeparator
                                                             : vantor::host::kCzSeparator);
  host.setReply(48, std::string(kAppId));
  host.setReply(30, std::string("3天4小时"));
  host.setDefaultReply(std::string("ROBOT1.0"));
  vantor::host::hostContext().trustRoutineAddress(host.routineAddress());
  vantor::host::hostContext().setHostKind(kind);
  BenchDirectory directory;
  vantor::core::setDataDirectory(directory.directory());
  // Recording stays off: besides the command only the 不接at read is timed.
  directory.put("配置.ini", std::string("[") + kAppId + "]\r\n不接at=1\r\n");
  const std::string key = robotKeyOf(host, 1);
  const std::string text = vantor::core::buildStatusReport(kind, key);
  double ours = 0;
  double floor = 0;
  for (auto _ : state) {
    const double start = seconds();
    vantor::core::handleGroupMessage(kind, key, "GROUPOPENID", "后端状态");
    const double middle = seconds();
    if (kind == HostKind::kBee) {
      benchmark::DoNotOptimize(
          vantor::host::BeeHostApi().sendGroupMessage(key, "GROUPOPENID", text));
    } else {
      benchmark::DoNotOptimize(
          vantor::host::CzHostApi().sendGroupMessage(key, "GROUPOPENID", text));
    }
    ours += middle - start;
    floor += seconds() - middle;
    state.PauseTiming();
    host.clearRequests();
    state.ResumeTiming();
  }
  report(state, "status", ours, floor);
  vantor::host::hostContext().setHostKind(HostKind::kNone);
  vantor::core::setDataDirectory("");
}

BENCHMARK(BM_InteractionCreate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordedGroupMessage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatusReport)->ArgName("bee1_cz2")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
