// The relay road's latency, measured by hand (disabled in CI, which asserts no
// timings): from a relay frame leaving the relay server to the host call it
// gives in the simulated host, with a fresh record, one request at a time.
// Run: e2e_tests --gtest_also_run_disabled_tests --gtest_filter='*Latency*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "relay_road_fixture.h"

namespace vantor::e2e {
namespace {

using namespace std::chrono_literals;

class RelayRoadLatencyTest : public RelayRoadTest,
                             public ::testing::WithParamInterface<HostFlavour> {};

TEST_P(RelayRoadLatencyTest, DISABLED_FrameToHostCall) {
  ASSERT_NO_FATAL_FAILURE(start(GetParam()));
  bind("5", "GROUPOPENID_E2E");
  ASSERT_NO_FATAL_FAILURE(click("GROUPOPENID_E2E"));
  const int number = onBee() ? 34 : 2;
  const std::string content = base64("你好");
  constexpr int kWarmUp = 10;
  constexpr int kRuns = 300;
  std::vector<double> micros;
  std::vector<double> toHandler;  // frame -> the handler's request log line
  for (int i = 0; i < kWarmUp + kRuns; ++i) {
    const size_t from = host().calls().size();
    const auto sentAt = std::chrono::system_clock::now();
    request({{"Group", "5"}, {"code", "3"}, {"msg_type", "0"}, {"content", content}});
    const std::optional<HostCall> sent = waitForSend(number, 10s, from);
    ASSERT_TRUE(sent.has_value());
    if (i < kWarmUp)
      continue;
    micros.push_back(static_cast<double>(
        std::chrono::duration_cast<std::chrono::microseconds>(sent->time - sentAt).count()));
    const std::vector<HostCall> all = host().calls();
    for (size_t k = from; k < all.size(); ++k) {
      if (all[k].number() == kLogCall) {
        toHandler.push_back(static_cast<double>(
            std::chrono::duration_cast<std::chrono::microseconds>(all[k].time - sentAt).count()));
        break;
      }
    }
  }
  const auto report = [&](const char* what, std::vector<double> values) {
    ASSERT_FALSE(values.empty());
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
      return values[std::min(values.size() - 1, static_cast<size_t>(q * values.size()))];
    };
    std::printf("%s (%s, %zu runs): p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", what,
                flavourLabel(GetParam()).c_str(), values.size(), at(0.5) / 1000, at(0.99) / 1000,
                values.back() / 1000);
  };
  report("relay frame -> host call", micros);
  report("relay frame -> request log line", toHandler);
}

INSTANTIATE_TEST_SUITE_P(BothHosts, RelayRoadLatencyTest,
                         ::testing::Values(HostFlavour::kBee, HostFlavour::kCz),
                         [](const ::testing::TestParamInfo<HostFlavour>& info) {
                           return flavourLabel(info.param);
                         });

}  // namespace
}  // namespace vantor::e2e
