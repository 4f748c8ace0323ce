// The voice road's own cost. One conversion of a three-second SILK voice by
// convertVoiceToMp3 against the same two tool runs made directly: the
// difference is what the plugin adds (the checks, the work files, the reads
// and deletes). And 16 voice requests sent at once through a simulated cz host
// with the voices on a loopback HTTP server: wall time, and the peak thread
// count and peak resident memory of this process while they run (the tools'
// own processes not counted).
//
// The tools are the SILK decoder's test double and Debian's ffmpeg, linked
// into "main" beside this program.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_check.h"
#include "core/group_binding_file.h"
#include "core/program_globals.h"
#include "core/voice_conversion.h"
#include "core/voice_send.h"
#include "host/cz_call_table.h"
#include "host/host_context.h"
#include "json/script_json.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/http_test_server.h"
#include "support/simulated_host.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string silkVoice(double seconds) {
  std::string voice = "#!SILK_V3";
  const int samples = static_cast<int>(seconds * 24000);
  for (int i = 0; i < samples; ++i) {
    const auto value = static_cast<int16_t>(8000 * std::sin(i * 440 * 6.283185307 / 24000));
    voice.push_back(static_cast<char>(value & 0xFF));
    voice.push_back(static_cast<char>((value >> 8) & 0xFF));
  }
  return voice;
}

// A data directory in /tmp, removed at exit.
class BenchDirectory {
 public:
  BenchDirectory() {
    char folder[] = "/tmp/vantor-voice-bench-XXXXXX";
    folder_ = mkdtemp(folder) != nullptr ? folder : "/tmp";
    vantor::core::setDataDirectory(folder_ + "\\");
  }
  BenchDirectory(const BenchDirectory&) = delete;
  BenchDirectory& operator=(const BenchDirectory&) = delete;
  ~BenchDirectory() {
    vantor::core::setDataDirectory("");
    std::string command = "rm -rf '" + folder_ + "'";
    (void)!system(command.c_str());
  }
  const std::string& path() const { return folder_; }

 private:
  std::string folder_;
};

// The value of `field` (in kB or a count) in /proc/self/status.
long statusValue(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return 0;
}

void BM_ConversionOverhead(benchmark::State& state) {
  BenchDirectory directory;
  const std::string run = vantor::platform::runDirectory();
  const std::string voice = directory.path() + "\\qd_1718000000.mp3";
  benchCheck(vantor::platform::writeFileBytes(voice, silkVoice(3.0)), "write the voice");
  vantor::platform::createDirectory(directory.path() + "\\\\voice");
  const std::string base = directory.path() + "\\tools";
  // The machine's other work moves single runs by more than the overhead:
  // the fastest run of each kind is compared.
  double tools = 1e9;
  double total = 1e9;
  for (auto _ : state) {
    const auto start = Clock::now();
    vantor::platform::runProgram({run + "\\main\\silk_v3_decoder.exe",
                                  vantor::core::silkToPcmCommandLine(voice, base), run,
                                  std::chrono::seconds(60)});
    vantor::platform::runProgram({run + "\\main\\ffmpeg.exe",
                                  vantor::core::pcmToMp3CommandLine(base), run,
                                  std::chrono::seconds(60)});
    vantor::platform::removeFile(base + ".pcm");
    vantor::platform::removeFile(base + ".mp3");
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(vantor::core::convertVoiceToMp3(voice));
    const auto end = Clock::now();
    tools = std::min(tools, std::chrono::duration<double>(middle - start).count());
    total = std::min(total, std::chrono::duration<double>(end - middle).count());
    state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
  }
  state.counters["fastest_tools_ms"] = tools * 1e3;
  state.counters["fastest_conversion_ms"] = total * 1e3;
  state.counters["overhead_ms"] = (total - tools) * 1e3;
}
BENCHMARK(BM_ConversionOverhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SixteenVoicesAtOnce(benchmark::State& state) {
  BenchDirectory directory;
  vantor::testing::SimulatedHost host(vantor::host::kCzSeparator);
  host.setDefaultReply(std::string("ROBOT1.0 ok"));
  host.takeMediaAt(4, 3);
  vantor::host::hostContext().trustRoutineAddress(host.routineAddress());
  vantor::host::hostContext().setHostKind(vantor::host::HostKind::kCz);
  const std::string robot =
      vantor::testing::robotKeyJson({{"api", host.apiText()}, {"app_id", "app-1"}});
  vantor::testing::HttpTestServer server;
  server.respond("/v.silk", {.status = 200, .headers = {}, .body = silkVoice(3.0)});
  const vantor::core::GroupBindingFile bindings(directory.path() + "\\");
  constexpr int kRequests = 16;
  for (int i = 0; i < kRequests; ++i) {
    bindings.bind("app-1", std::to_string(i), "group-" + std::to_string(i));
  }

  long peakThreads = 0;
  const long memoryBefore = statusValue("VmRSS");
  for (auto _ : state) {
    std::atomic<bool> running{true};
    std::thread sampler([&] {
      while (running.load()) {
        peakThreads = std::max(peakThreads, statusValue("Threads"));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    std::vector<std::thread> requests;
    for (int i = 0; i < kRequests; ++i) {
      requests.emplace_back([&, i] {
        vantor::json::ScriptJson request;
        request.parse(R"({"code":"5","Group":")" + std::to_string(i) + R"(","Audio_url":")" +
                      server.url("/v.silk") + R"("})");
        vantor::core::sendVoice(request, "app-1", robot);
      });
    }
    for (std::thread& request : requests) {
      request.join();
    }
    running.store(false);
    sampler.join();
  }
  state.counters["peak_threads"] = static_cast<double>(peakThreads);
  state.counters["peak_rss_kB"] = static_cast<double>(statusValue("VmHWM"));
  state.counters["rss_before_kB"] = static_cast<double>(memoryBefore);
  state.counters["sends"] = static_cast<double>(host.callCount());
  vantor::host::hostContext().setHostKind(vantor::host::HostKind::kNone);
}
BENCHMARK(BM_SixteenVoicesAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
