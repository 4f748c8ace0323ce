// The relay link under load, against the loopback WebSocket test server:
// - a burst of 10,000 code "7" requests: frames per second from the first
//   frame sent until the last task has ended, the cost of onRelayMessage on
//   the network thread (p50, p99), the most live pool threads, the peak
//   resident memory;
// - the heartbeat: the interval between heartbeats at the server (mean and
//   p99 deviation from one second) over VANTOR_HEARTBEAT_SECONDS (default 20;
//   a few minutes for the figures of a note), and the time from a restarted
//   server to the next connection.
// There is no peer library of the relay link; the figures stand alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_check.h"
#include "core/heartbeat.h"
#include "core/program_globals.h"
#include "core/relay_address.h"
#include "core/relay_link.h"
#include "platform/files.h"
#include "support/files_scratch.h"
#include "support/websocket_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using vantor::testing::WebSocketTestServer;

constexpr int kBurstFrames = 10000;

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// Peak resident memory of the process, in MiB (Linux).
double peakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return 0;
}

void BM_RelayBurst(benchmark::State& state) {
  vantor::testing::ScratchDirectory scratch;
  const std::string directory = scratch.path() + "\\";
  vantor::core::setDataDirectory(directory);
  std::string bindings = "[102030]\r\n";
  for (int group = 0; group < kBurstFrames; ++group) {
    bindings += std::to_string(5000 + group) + "=openid" + std::to_string(group) + "\r\n";
  }

  for (auto _ : state) {
    benchCheck(vantor::platform::writeFileBytes(directory + "记录.txt", bindings),
               "write the bindings");
    vantor::services::ThreadPool& pool = vantor::core::requestPool();
    pool.createPool(10, 20);
    std::mutex costsLock;
    std::vector<double> costs;
    costs.reserve(kBurstFrames);
    std::atomic<int> received{0};
    vantor::core::relayClient().init(
        [&](int type, std::uintptr_t handle) {
          const auto start = Clock::now();
          vantor::core::onRelayMessage(type, handle);
          const double micros =
              std::chrono::duration<double, std::micro>(Clock::now() - start).count();
          std::lock_guard<std::mutex> hold(costsLock);
          costs.push_back(micros);
          received.fetch_add(1);
        },
        nullptr, nullptr, nullptr);
    WebSocketTestServer server;
    vantor::core::relayClient().connect(server.address("/"), true, nullptr);

    std::atomic<bool> sampling{true};
    int peakThreads = 0;
    std::thread sampler([&] {
      while (sampling.load()) {
        peakThreads = std::max(peakThreads, pool.getLiveThreads());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const auto start = Clock::now();
    for (int group = 0; group < kBurstFrames; ++group) {
      server.sendText(R"({"AppID":"102030","code":"7","Group":")" + std::to_string(5000 + group) +
                      R"("})");
    }
    while (received.load() < kBurstFrames || !pool.isPoolIdle()) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sampling.store(false);
    sampler.join();

    state.counters["frames_per_s"] = kBurstFrames / seconds;
    state.counters["on_message_p50_us"] = percentile(costs, 0.50);
    state.counters["on_message_p99_us"] = percentile(costs, 0.99);
    state.counters["peak_threads"] = peakThreads;
    state.counters["thread_ceiling"] = pool.getThreadCeiling();
    state.counters["peak_rss_mib"] = peakResidentMiB();
    vantor::core::relayClient().close();
    pool.closePool(0);
  }
  vantor::core::relayClient().init(nullptr, nullptr, nullptr, nullptr);
}
BENCHMARK(BM_RelayBurst)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heartbeats at the server while the loop runs on the real clock.
void BM_HeartbeatInterval(benchmark::State& state) {
  const char* setting = std::getenv("VANTOR_HEARTBEAT_SECONDS");
  const int seconds = setting != nullptr ? std::max(3, std::atoi(setting)) : 20;
  vantor::testing::ScratchDirectory scratch;
  vantor::core::setDataDirectory(scratch.path() + "\\");
  for (auto _ : state) {
    WebSocketTestServer server;
    const std::string address = server.address("/");
    vantor::core::clearHeartbeatStop();
    std::thread loop([&] {
      vantor::core::heartbeatLoop([&] { return vantor::core::RelayAddressLookup{address, {}}; });
    });
    std::vector<Clock::time_point> arrivals;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      if (server.nextMessage(std::chrono::milliseconds(1500))) {
        arrivals.push_back(Clock::now());
      }
    }
    vantor::core::requestHeartbeatStop();
    loop.join();
    std::vector<double> deviations;
    double total = 0;
    for (size_t i = 1; i < arrivals.size(); ++i) {
      const double interval =
          std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count();
      total += interval;
      deviations.push_back(std::abs(interval - 1000.0));
    }
    state.counters["beats"] = static_cast<double>(arrivals.size());
    state.counters["mean_interval_ms"] = deviations.empty() ? 0 : total / deviations.size();
    state.counters["p99_deviation_ms"] = percentile(deviations, 0.99);
    vantor::core::relayClient().close();
  }
}
BENCHMARK(BM_HeartbeatInterval)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A relay server that goes away and comes back: from its return to the
// heartbeat's next connection.
void BM_ReconnectAfterRestart(benchmark::State& state) {
  vantor::testing::ScratchDirectory scratch;
  vantor::core::setDataDirectory(scratch.path() + "\\");
  std::mutex addressLock;
  std::string address;
  const auto currentAddress = [&] {
    std::lock_guard<std::mutex> hold(addressLock);
    return vantor::core::RelayAddressLookup{address, {}};
  };
  std::vector<double> delays;
  for (auto _ : state) {
    auto first = std::make_unique<WebSocketTestServer>();
    {
      std::lock_guard<std::mutex> hold(addressLock);
      address = first->address("/");
    }
    vantor::core::clearHeartbeatStop();
    std::thread loop([&] { vantor::core::heartbeatLoop(currentAddress); });
    first->waitForHandshakes(1);
    first.reset();  // the server goes away
    const auto restarted = Clock::now();
    WebSocketTestServer second;
    {
      std::lock_guard<std::mutex> hold(addressLock);
      address = second.address("/");
    }
    second.waitForHandshakes(1, std::chrono::seconds(10));
    delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - restarted).count());
    vantor::core::requestHeartbeatStop();
    loop.join();
    vantor::core::relayClient().close();
  }
  state.counters["restart_to_connected_p50_ms"] = percentile(delays, 0.5);
  state.counters["restart_to_connected_max_ms"] = percentile(delays, 1.0);
}
BENCHMARK(BM_ReconnectAfterRestart)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
