/*
 * Checks the state that host calls share: the host kind, the current robot key and the registered
 * routine addresses. Each test makes its own context, so nothing carries over.
 */
#include "host/host_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vantor::host {
namespace {

// Two writers swap between two long keys while two readers check that they get one of them
// complete, never a mix.
TEST(HostContextTest, KeyIsReplacedAndReadWhole) {
  HostContext context;
  EXPECT_EQ(context.hostKind(), HostKind::kNone);
  EXPECT_EQ(context.currentRobotKey(), "");
  const std::string a(300, 'a');
  const std::string b(700, 'b');
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Adding t starts the writers on different keys, so they compete with different values.
        context.setCurrentRobotKey((i + t) % 2 ? a : b);
      }
    });
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        const std::string key = context.currentRobotKey();
        // An empty key is allowed because a reader may run before the first write.
        if (!key.empty() && key != a && key != b)
          torn = true;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_FALSE(torn);
}

TEST(HostContextTest, KeyMayBeReplacedByItsOwnCopy) {
  HostContext context;
  context.setCurrentRobotKey("{\"a\":1}");
  context.setCurrentRobotKey(context.currentRobotKey());
  EXPECT_EQ(context.currentRobotKey(), "{\"a\":1}");
}

TEST(HostContextTest, TrustedAddresses) {
  HostContext context;
  context.trustRoutineAddress(0);
  EXPECT_FALSE(context.isTrustedRoutine(0));
  context.trustRoutineAddress(4096);
  EXPECT_TRUE(context.isTrustedRoutine(4096));
  EXPECT_FALSE(context.isTrustedRoutine(4097));
  context.trustRoutineOf("{\"api\":\"8192\"}");
  EXPECT_TRUE(context.isTrustedRoutine(8192));
  // Text that does not parse gives 0, and 0 must stay unregistered.
  context.trustRoutineOf("{\"api\":\"8192x\"}");
  EXPECT_FALSE(context.isTrustedRoutine(0));
  context.setHostKind(HostKind::kCz);
  EXPECT_EQ(context.hostKind(), HostKind::kCz);
}

}  // namespace
}  // namespace vantor::host
