// Throughput and post-to-start latency of ThreadPool against
// boost::asio::thread_pool with the same number of worker threads, in the
// same run. The counters hold both times and the ratio peer / ours, so a
// ratio of at least 1 means ThreadPool is at least as fast.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <thread>
#include <vector>

#include "bench_check.h"
#include "services/thread_pool.h"

namespace {

using vantor::services::ThreadPool;
using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 4;
constexpr int kTasks = 1'000'000;
constexpr int kLatencySamples = 20'000;

// The pool hands a task two integers, so the counter travels as its address and must outlive every
// posted task. Relaxed order is enough because only the number of additions matters.
void countTask(uintptr_t counter, uintptr_t) {
  reinterpret_cast<std::atomic<int>*>(counter)->fetch_add(1, std::memory_order_relaxed);
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Posts kTasks tasks from `posters` threads through `post` and waits until
// every one has run; returns the seconds taken.
template <typename Post>
double runTasks(int posters, std::atomic<int>& done, Post post) {
  // The previous run returned only after all its tasks had counted, so no late task from it can
  // add to this run's count.
  done = 0;
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (int p = 0; p < posters; ++p) {
    threads.emplace_back([&, p] {
      // The first kTasks % posters threads take one extra task, so the shares add up to kTasks
      // exactly: 3 posters would post 333,334, 333,333 and 333,333. A smaller sum would leave the
      // wait below without an end.
      const int share = kTasks / posters + (p < kTasks % posters ? 1 : 0);
      for (int i = 0; i < share; ++i) {
        post();
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // The joins show only that everything was posted; tasks may still be queued, and the time until
  // the last one has counted belongs to the result.
  while (done.load(std::memory_order_acquire) < kTasks) {
    std::this_thread::yield();
  }
  return secondsSince(start);
}

void BM_Throughput(benchmark::State& state) {
  const int posters = static_cast<int>(state.range(0));
  ThreadPool ours;
  ours.createPool(kWorkers, kWorkers);
  boost::asio::thread_pool peer(kWorkers);
  std::atomic<int> done{0};
  const auto counter = reinterpret_cast<uintptr_t>(&done);
  double oursSeconds = 0;
  double peerSeconds = 0;
  for (auto _ : state) {
    oursSeconds += runTasks(posters, done,
                            [&] { benchCheck(ours.postTask(countTask, counter), "post a task"); });
    peerSeconds += runTasks(posters, done, [&] {
      boost::asio::post(peer, [&done] { done.fetch_add(1, std::memory_order_relaxed); });
    });
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = oursSeconds / runs * 1e3;
  state.counters["asio_ms"] = peerSeconds / runs * 1e3;
  // Tasks over the mean seconds per iteration: a mean of 0.5 s shows as 500 ms and 2 million tasks
  // per second.
  state.counters["ours_Mtasks_per_s"] = kTasks / (oursSeconds / runs) / 1e6;
  state.counters["asio_Mtasks_per_s"] = kTasks / (peerSeconds / runs) / 1e6;
  state.counters["ratio_asio_over_ours"] = peerSeconds / oursSeconds;
  // The pools are declared before `done` and so outlive it; no task that uses it is left here,
  // since runTasks waited for all of them.
  ours.closePool(ThreadPool::kDropQueuedAndWait);
  peer.join();
}
BENCHMARK(BM_Throughput)
    ->Arg(1)
    ->Arg(8)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

struct LatencyProbe {
  // Zero means that the task has not started yet.
  std::atomic<int64_t> startedNs{0};
};

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

void recordStart(uintptr_t probe, uintptr_t) {
  reinterpret_cast<LatencyProbe*>(probe)->startedNs.store(nowNs(), std::memory_order_release);
}

// Posts one task at a time to an idle pool and returns the sorted delays
// from post to start, in microseconds.
template <typename Post>
std::vector<double> measureLatency(LatencyProbe& probe, Post post) {
  std::vector<double> delays;
  delays.reserve(kLatencySamples);
  for (int i = 0; i < kLatencySamples; ++i) {
    // This must come before the post: otherwise the loop below could end at once on the previous
    // sample's time.
    probe.startedNs.store(0, std::memory_order_relaxed);
    const int64_t posted = nowNs();
    post();
    int64_t started = 0;
    // One task is in flight at a time. The task takes its own timestamp, so the time this loop
    // needs to notice it is not part of the delay.
    while ((started = probe.startedNs.load(std::memory_order_acquire)) == 0) {
    }
    delays.push_back(static_cast<double>(started - posted) / 1e3);
  }
  std::sort(delays.begin(), delays.end());
  return delays;
}

double percentile(const std::vector<double>& sorted, double fraction) {
  // The index is rounded down: for 20,000 samples, 0.5 gives 9,999 and 0.99 gives 19,799. The
  // vector must not be empty, as size() - 1 would wrap around.
  return sorted[static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

void BM_PostToStartLatency(benchmark::State& state) {
  ThreadPool ours;
  ours.createPool(kWorkers, kWorkers);
  boost::asio::thread_pool peer(kWorkers);
  LatencyProbe probe;
  const auto probeArgument = reinterpret_cast<uintptr_t>(&probe);
  std::vector<double> oursDelays, peerDelays;
  for (auto _ : state) {
    // Assigned, not appended: with more than one iteration, only the last one's delays would reach
    // the counters.
    oursDelays = measureLatency(
        probe, [&] { benchCheck(ours.postTask(recordStart, probeArgument), "post a task"); });
    peerDelays = measureLatency(probe, [&] {
      boost::asio::post(peer, [&probe] { recordStart(reinterpret_cast<uintptr_t>(&probe), 0); });
    });
  }
  const double oursMedian = percentile(oursDelays, 0.5), peerMedian = percentile(peerDelays, 0.5);
  const double oursP99 = percentile(oursDelays, 0.99), peerP99 = percentile(peerDelays, 0.99);
  state.counters["ours_median_us"] = oursMedian;
  state.counters["asio_median_us"] = peerMedian;
  state.counters["ours_p99_us"] = oursP99;
  state.counters["asio_p99_us"] = peerP99;
  state.counters["median_ratio_asio_over_ours"] = peerMedian / oursMedian;
  state.counters["p99_ratio_asio_over_ours"] = peerP99 / oursP99;
  ours.closePool(ThreadPool::kDropQueuedAndWait);
  peer.join();
}
BENCHMARK(BM_PostToStartLatency)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
