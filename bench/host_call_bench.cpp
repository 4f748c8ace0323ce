// The cost of one numbered host call: read a 400-byte RobotKey, build the
// request, call a routine that returns at once, copy its reply. Reports calls
// per second, with one key for every call (the host's usual case, which the
// cache serves) and with a different key for every call (each one
// read afresh), and the share of a call spent reading the RobotKey.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/bee_host_api.h"
#include "host/cz_host_api.h"
#include "host/host_context.h"
#include "host/robot_key.h"
#include "platform/host_routine.h"

namespace {

const char* VANTOR_HOST_API_CALL answerAtOnce(const char* /*request*/) {
  return "ROBOT1.0";
}

// A RobotKey of about the size the hosts send, padded to 400 bytes; `serial`
// makes its msg_id its own.
std::string makeRobotKey(int serial = 0) {
  const auto address = reinterpret_cast<uintptr_t>(&answerAtOnce);
  vantor::host::hostContext().trustRoutineAddress(address);
  char msgId[32];
  std::snprintf(msgId, sizeof(msgId), "ROBOT1.0_a1b2c3d4%08d", serial);
  std::string key = "{\"api\":\"" + std::to_string(address) +
                    "\",\"plugin_id\":\"plugin-0001\",\"msg_id\":\"" + msgId +
                    "\",\"event_id\":\"GROUP_AT_MESSAGE_CREATE:0123456789abcdef\","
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

// Every call with a key of its own: far more keys than a thread remembers.
void BM_BeeSendGroupMessageDistinctKeys(benchmark::State& state) {
  constexpr int kKeys = 4096;
  std::vector<std::string> keys;
  keys.reserve(kKeys);
  for (int i = 0; i < kKeys; ++i) {
    keys.push_back(makeRobotKey(i + 1));
  }
  const vantor::host::BeeHostApi bee;
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bee.sendGroupMessage(keys[next], "GROUP_OPENID_0123456789", "hello"));
    next = next + 1 == keys.size() ? 0 : next + 1;
  }
  state.counters["calls_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BeeSendGroupMessageDistinctKeys);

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
