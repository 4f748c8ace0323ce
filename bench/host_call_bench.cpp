// The cost of one numbered host call: parse a 400-byte RobotKey, build the
// request, call a routine that returns at once, copy its reply. Reports calls
// per second and the share of a call spent reading the RobotKey (the JSON
// parse and its key reads).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "host/bee_host_api.h"
#include "host/cz_host_api.h"
#include "host/host_context.h"
#include "host/robot_key.h"
#include "platform/host_routine.h"

namespace {

const char* VANTOR_HOST_API_CALL answerAtOnce(const char* /*request*/) {
  return "ROBOT1.0";
}

// A RobotKey of about the size the hosts send, padded to 400 bytes.
std::string makeRobotKey() {
  const auto address = reinterpret_cast<uintptr_t>(&answerAtOnce);
  vantor::host::hostContext().trustRoutineAddress(address);
  std::string key = "{\"api\":\"" + std::to_string(address) +
                    "\",\"plugin_id\":\"plugin-0001\",\"msg_id\":\"ROBOT1.0_a1b2c3d4e5f6g7h8\","
                    "\"event_id\":\"GROUP_AT_MESSAGE_CREATE:0123456789abcdef\","
                    "\"app_id\":\"102000001\",\"bot\":\"";
  const std::string tail = "\",\"ver\":\"2.1.0\"}";
  key.append(400 - key.size() - tail.size(), 'x');
  return key + tail;
}

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double secondsOf(int count, auto&& work) {
  const double start = secondsNow();
  for (int i = 0; i < count; ++i) {
    work();
  }
  return secondsNow() - start;
}

void BM_BeeSendGroupMessage(benchmark::State& state) {
  const std::string key = makeRobotKey();
  const vantor::host::BeeHostApi bee;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bee.sendGroupMessage(key, "GROUP_OPENID_0123456789", "hello"));
  }
  state.counters["calls_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

  constexpr int kSample = 20000;
  const double call = secondsOf(kSample, [&] {
    benchmark::DoNotOptimize(bee.sendGroupMessage(key, "GROUP_OPENID_0123456789", "hello"));
  });
  const double parse = secondsOf(kSample, [&] {
    const vantor::host::RobotKey robotKey(key);
    benchmark::DoNotOptimize(robotKey.api().data());
  });
  state.counters["json_share"] = parse / call;
}
BENCHMARK(BM_BeeSendGroupMessage);

void BM_CzSendGroupVideo(benchmark::State& state) {
  const std::string key = makeRobotKey();
  const vantor::host::CzHostApi cz;
  // Empty media: no block is handed over, so the loop leaks nothing.
  for (auto _ : state) {
    benchmark::DoNotOptimize(cz.sendGroupVideo(key, "GROUP_OPENID_0123456789", ""));
  }
  state.counters["calls_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CzSendGroupVideo);

void BM_RobotKeyRead(benchmark::State& state) {
  const std::string key = makeRobotKey();
  for (auto _ : state) {
    const vantor::host::RobotKey robotKey(key);
    benchmark::DoNotOptimize(robotKey.api().data());
  }
}
BENCHMARK(BM_RobotKeyRead);

}  // namespace

BENCHMARK_MAIN();
