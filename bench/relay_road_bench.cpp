// The relay road inside the plugin core: a text request for a group with a
// fresh record, from the loaded request to the host call (request log line,
// binding lookup, freshness check, the send), and a burst of text requests
// to fresh groups drained by a request pool that grows as the relay link's
// hand-off grows it. There is no peer library for this road; the counters
// report the latency percentiles, the drain time, the peak of live workers
// and of resident memory, and whether every group got its message once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/core_clock.h"
#include "core/group_binding_file.h"
#include "core/program_globals.h"
#include "core/relay_send_request.h"
#include "core/reply_window_record.h"
#include "host/bee_call_table.h"
#include "host/host_context.h"
#include "json/script_json.h"
#include "platform/files.h"
#include "platform/host_routine.h"
#include "services/http_headers.h"
#include "services/thread_pool.h"
#include "support/files_scratch.h"
#include "support/websocket_test_server.h"

namespace {

using namespace vantor;

constexpr std::string_view kAppId = "102030";

// The host: answers every call with success at once and counts the group
// sends (call 34) per group openid. (The tests' SimulatedHost keeps a 64 KiB
// thread-local reply buffer, which leaves no room for the pool manager's small
// stack in a release build.)
struct CountingHost {
  std::mutex lock;
  std::map<std::string, int> sends;
  size_t calls = 0;
};
CountingHost countingHost;

const char* VANTOR_HOST_API_CALL answerAtOnce(const char* request) {
  const std::string_view text(request);
  const std::string_view separator = host::kBeeSeparator;
  std::lock_guard<std::mutex> hold(countingHost.lock);
  ++countingHost.calls;
  if (text.starts_with(std::string("34") + std::string(separator))) {
    // 34, plugin_id, openid, ...
    const size_t pluginEnd = text.find(separator, 2 + separator.size());
    const size_t openidStart = pluginEnd + separator.size();
    const size_t openidEnd = text.find(separator, openidStart);
    ++countingHost.sends[std::string(text.substr(openidStart, openidEnd - openidStart))];
  }
  return "ROBOT1.0";
}

// A data folder, a Bee host that answers every send with success, and fresh
// records for `groups` bound groups.
struct RelayWorld {
  // `recordAgeSeconds` old records: 0 fresh, above 290 stale.
  explicit RelayWorld(int groups, int recordAgeSeconds = 0) {
    const auto address = reinterpret_cast<uintptr_t>(&answerAtOnce);
    host::hostContext().trustRoutineAddress(address);
    host::hostContext().setHostKind(host::HostKind::kBee);
    platform::createDirectory(scratch.join("data"));
    directory = scratch.join("data") + "\\";
    core::setDataDirectory(directory);
    robot = "{\"api\":\"" + std::to_string(address) +
            "\",\"plugin_id\":\"plugin-0001\",\"msg_id\":\"ROBOT1.0_a1b2c3d4e5f6g7h8\","
            "\"event_id\":\"INTERACTION_CREATE:0123456789abcdef\",\"app_id\":\"102030\"}";
    host::hostContext().setCurrentRobotKey(robot);
    const core::GroupBindingFile bindings(directory);
    const core::ReplyWindowRecord record(directory, kAppId);
    const platform::CalendarTime now = timeBefore(recordAgeSeconds);
    for (int group = 0; group < groups; ++group) {
      bindings.bind(kAppId, std::to_string(100000 + group),
                    "GROUP_OPENID_" + std::to_string(group));
      record.record("GROUP_OPENID_" + std::to_string(group), robot, now);
    }
  }
  ~RelayWorld() {
    core::setDataDirectory("");
    host::hostContext().setHostKind(host::HostKind::kNone);
  }

  // The local time `seconds` ago (within the same day, as the bench runs).
  static platform::CalendarTime timeBefore(int seconds) {
    platform::CalendarTime time = core::coreClock().localNow();
    int64_t ofDay = (time.hour * 60 + time.minute) * 60 + time.second - seconds;
    if (ofDay < 0)
      ofDay = 0;
    time.hour = static_cast<int>(ofDay / 3600);
    time.minute = static_cast<int>(ofDay / 60 % 60);
    time.second = static_cast<int>(ofDay % 60);
    return time;
  }

  static std::string textRequest(int group) {
    return R"({"code":"3","Uin":"10001","Group":")" + std::to_string(100000 + group) +
           R"(","AppID":"102030","msg_type":"0","content":")" +
           services::base64Encode("relay text to the group") + "\"}";
  }

  static void clearCounts() {
    std::lock_guard<std::mutex> hold(countingHost.lock);
    countingHost.sends.clear();
    countingHost.calls = 0;
  }

  testing::ScratchDirectory scratch;
  std::string directory;
  std::string robot;
};

void runText(const std::string& text) {
  json::ScriptJson request;
  request.parse(text);
  core::runRelaySendRequest(core::RelaySendKind::kMessage, request, std::string(kAppId));
}

double percentile(std::vector<double> values, double share) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

void BM_FreshTextRequestToHostCall(benchmark::State& state) {
  RelayWorld world(static_cast<int>(state.range(0)));
  const std::string text = RelayWorld::textRequest(0);
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    runText(text);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  state.counters["p50_us"] = percentile(micros, 0.50);
  state.counters["p99_us"] = percentile(micros, 0.99);
}
BENCHMARK(BM_FreshTextRequestToHostCall)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

long residentPeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return 0;
}

void runTask(uintptr_t text, uintptr_t /*unused*/) {
  std::unique_ptr<std::string> owned(reinterpret_cast<std::string*>(text));
  runText(*owned);
}

// How the hand-off decides that the pool needs one more worker: no idle
// worker (live minus busy, as the relay link does), or no free one (queued
// tasks counted too).
enum class Growth { kNoIdleWorker, kNoFreeWorker };

bool needsWorker(const services::ThreadPool& pool, Growth growth) {
  if (growth == Growth::kNoIdleWorker)
    return pool.getIdleThreads() == 0;
  int free = 0;
  return !pool.getFreeThreads(free);
}

// Drains `requests` text requests, one per group, and reports on `state`.
void drainBurst(benchmark::State& state, int requests, Growth growth = Growth::kNoIdleWorker) {
  double drainSeconds = 0;
  int peakThreads = 0;
  int maxAfterPosts = 0;
  bool exactlyOnce = true;
  for (auto _ : state) {
    RelayWorld::clearCounts();
    services::ThreadPool pool;
    if (!pool.createPool(10, 20)) {
      state.SkipWithError("the pool did not start");
      return;
    }
    std::atomic<bool> draining{true};
    std::atomic<int> peak{0};
    std::thread monitor([&] {
      while (draining) {
        peak = std::max(peak.load(), pool.getLiveThreads());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const auto start = std::chrono::steady_clock::now();
    for (int group = 0; group < requests; ++group) {
      if (needsWorker(pool, growth))
        pool.setMaxThreads(pool.getMaxThreads() + 1);
      auto text = std::make_unique<std::string>(RelayWorld::textRequest(group));
      if (pool.postTask(&runTask, reinterpret_cast<uintptr_t>(text.get())))
        text.release();
    }
    maxAfterPosts = pool.getMaxThreads();
    pool.closePool(1);
    drainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    draining = false;
    monitor.join();
    peakThreads = peak;

    std::lock_guard<std::mutex> hold(countingHost.lock);
    const std::map<std::string, int>& sends = countingHost.sends;
    exactlyOnce = static_cast<int>(sends.size()) == requests;
    for (const auto& [openid, count] : sends)
      exactlyOnce = exactlyOnce && count == 1;
  }
  state.counters["drain_s"] = drainSeconds;
  state.counters["requests_per_s"] = requests / drainSeconds;
  state.counters["peak_threads"] = peakThreads;
  state.counters["max_threads"] = maxAfterPosts;
  state.counters["thread_ceiling"] = services::kDefaultThreadCeiling;
  state.counters["peak_rss_MiB"] = static_cast<double>(residentPeakKiB()) / 1024.0;
  state.counters["sent_exactly_once"] = exactlyOnce ? 1 : 0;
}

void BM_BurstOfTextRequestsToFreshGroups(benchmark::State& state) {
  RelayWorld world(static_cast<int>(state.range(0)));
  drainBurst(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_BurstOfTextRequestsToFreshGroups)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Stale groups: every request waits its first second, asks for a refresh,
// and a click (a fresh record written when the refresh arrives at the relay
// server) lets it send within the second wait. Real 100 ms pauses.
void BM_BurstOfTextRequestsToStaleGroupsWithClicks(benchmark::State& state) {
  const int requests = static_cast<int>(state.range(0));
  RelayWorld world(requests, 400);
  testing::WebSocketTestServer relay;
  relay.keepMessages(true);
  std::string reason;
  if (!core::relayClient().connect(relay.address("/"), true, &reason)) {
    state.SkipWithError("no relay link");
    return;
  }
  std::atomic<bool> clicking{true};
  std::atomic<int> refreshes{0};
  std::thread clicker([&] {
    const core::ReplyWindowRecord record(world.directory, kAppId);
    while (clicking) {
      const std::optional<std::string> message = relay.nextMessage(std::chrono::milliseconds(50));
      if (!message)
        continue;
      ++refreshes;
      json::ScriptJson refresh;
      refresh.parse(*message);
      const int group = std::stoi(refresh.getText("Group")) - 100000;
      record.record("GROUP_OPENID_" + std::to_string(group), world.robot,
                    core::coreClock().localNow());
    }
  });
  drainBurst(state, requests, state.range(1) == 0 ? Growth::kNoIdleWorker : Growth::kNoFreeWorker);
  clicking = false;
  clicker.join();
  core::relayClient().close();
  state.counters["refreshes"] = refreshes.load();
}
// The second argument: 0 grows the pool as the relay link does, 1 counts
// queued requests too. 10,000 stale requests take about 20 minutes with the
// first rule, so the burst here is 1000.
BENCHMARK(BM_BurstOfTextRequestsToStaleGroupsWithClicks)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
