/*
 * Runs the heartbeat loop on the test's own thread against a local WebSocket server, with a clock
 * whose pauses return at once. A cycle without a link logs that, asks the address source, appends
 * the relay key and connects; with a link, beats carry the current time. The loop ends through a
 * stop request made from a pause callback or from the lookup itself. The relay client and the stop
 * signal are shared, so the fixture resets them around each test.
 */
#include "core/heartbeat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/plugin_config.h"
#include "core/relay_link.h"
#include "core_fixture.h"
#include "platform/codec.h"
#include "platform/locale_clock.h"
#include "platform/locale_clock_testing.h"
#include "support/wait_for.h"
#include "support/websocket_test_server.h"
#include "test_clock.h"

namespace vantor::core {
namespace {

using testing::CoreFixture;
using testing::ScopedCoreClock;
using testing::TestClock;
using vantor::testing::WebSocketTestServer;

constexpr std::string_view kKey = "Cz_123456";

class HeartbeatTest : public CoreFixture {
 protected:
  HeartbeatTest() {
    EXPECT_TRUE(PluginConfig(dataDirectory()).writeRelayKey("Cz", kKey));
    // A stop left over from an earlier test would end the loop before it did any work.
    clearHeartbeatStop();
  }
  ~HeartbeatTest() override {
    relayClient().close();
    clearHeartbeatStop();
  }

  // Ends the loop after `count` pauses.
  void stopAfterPauses(size_t count) {
    // The count is captured by value because the callback runs after this function has returned.
    clock_.onPause([count](int64_t, size_t pauses) {
      if (pauses >= count) {
        requestHeartbeatStop();
      }
    });
  }

  static RelayAddressSource addressOf(std::string address) {
    return [address] { return RelayAddressLookup{address, {}}; };
  }

  // Waits a bounded time for a log line starting with `prefix`.
  ::testing::AssertionResult waitForLogLine(std::string_view prefix) const {
    return vantor::testing::waitFor([&] { return !logLinesStartingWith(prefix).empty(); })
           << " (a log line starting with " << prefix << ")";
  }

  void expectNoLineHoldsTheKey() const {
    for (const std::string& line : logLines()) {
      EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }
  }

  // The heartbeat's pauses return at once; every beat tells the same time.
  TestClock clock_{{2025, 6, 8, 14, 5, 3, 0}};
  // Has to stay below clock_: members are destroyed in reverse order, so the clock is uninstalled
  // before it goes away.
  ScopedCoreClock installed_{clock_};
  platform::ScopedLocaleClockOverride clock24_{true};
};

TEST_F(HeartbeatTest, TextIsTheLocalDateAndTime) {
  EXPECT_EQ(heartbeatText(), "2025年06月08日 14时05分03秒");
  const platform::ScopedLocaleClockOverride twelveHour(false);
  // The twelve-hour form turns 14 into 02 and adds no mark for morning or afternoon.
  EXPECT_EQ(heartbeatText(), "2025年06月08日 02时05分03秒");
}

TEST_F(HeartbeatTest, ConnectsWithTheKeyAppendedThenBeatsEverySecond) {
  WebSocketTestServer server;
  stopAfterPauses(3);
  heartbeatLoop(addressOf(server.address("/relay?key=")));

  ASSERT_TRUE(server.waitForHandshakes(1));
  // The key is put straight behind the address with no separator, so the address has to end where
  // the key belongs.
  EXPECT_EQ(server.lastTarget(), "/relay?key=Cz_123456");
  ASSERT_EQ(server.waitForMessageCount(2), 2u);
  // The text is built in GBK but travels as UTF-8, so the expected beat is converted as well.
  const std::string beat = platform::gbkToUtf8("2025年06月08日 14时05分03秒");
  EXPECT_EQ(server.nextMessage(), beat);
  EXPECT_EQ(server.nextMessage(), beat);
  EXPECT_EQ(clock_.pauses(), (std::vector<int64_t>{1000, 1000, 1000}));
  // The log masks the middle of the key: Cz_123456 appears as Cz_****56.
  EXPECT_EQ(logLines(), (std::vector<std::string>{std::string(kHeartbeatNotConnected),
                                                  "(心跳)->连接成功，key：Cz_****56"}));
}

TEST_F(HeartbeatTest, AFailedLookupIsLoggedEveryCycleAndConnectsNowhere) {
  stopAfterPauses(2);
  heartbeatLoop([] { return RelayAddressLookup{std::nullopt, "分享笔记中没有中转地址"}; });
  const std::string failed = std::string(kHeartbeatConnectFailed) + "分享笔记中没有中转地址";
  // Two cycles give the same two lines twice; repeated failures are not merged.
  EXPECT_EQ(logLines(), (std::vector<std::string>{std::string(kHeartbeatNotConnected), failed,
                                                  std::string(kHeartbeatNotConnected), failed}));
  EXPECT_EQ(relayClient().getConnectStatus(), platform::kWebSocketNotConnected);
}

TEST_F(HeartbeatTest, AFailedConnectLogsItsReasonWithoutTheKey) {
  WebSocketTestServer server(WebSocketTestServer::Behaviour::kRejectHandshake);
  stopAfterPauses(1);
  heartbeatLoop(addressOf(server.address("/relay/")));
  const std::vector<std::string> failures = logLinesStartingWith(kHeartbeatConnectFailed);
  ASSERT_EQ(failures.size(), 1u);
  // The reason's wording is left open; the line only has to be longer than its fixed prefix.
  EXPECT_GT(failures[0].size(), kHeartbeatConnectFailed.size());
  // The key is part of the address being connected to, so an error text that quoted the address
  // would reveal it.
  expectNoLineHoldsTheKey();
}

TEST_F(HeartbeatTest, ALostLinkIsLoggedAndTheNextCycleConnectsAgain) {
  // The line about the lost link comes from these handlers. They sit on the shared client, so the
  // test takes them off again at its end.
  bindRelayHandlers();
  WebSocketTestServer server;
  clock_.onPause([&](int64_t, size_t pauses) {
    if (pauses == 1) {
      server.dropClient();
      // The loss is noticed outside this thread. Without the wait, the next cycle could still find
      // the link up and send a beat instead of connecting again.
      EXPECT_TRUE(waitForLogLine(kRelayDisconnected));
    } else if (pauses == 2) {
      requestHeartbeatStop();
    }
  });
  heartbeatLoop(addressOf(server.address("/")));
  EXPECT_TRUE(server.waitForHandshakes(2));
  EXPECT_EQ(logLinesStartingWith(kHeartbeatConnected).size(), 2u);
  EXPECT_EQ(logLinesStartingWith(kRelayDisconnected).size(), 1u);
  relayClient().init(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(HeartbeatTest, AStopDuringTheLookupSkipsTheConnect) {
  WebSocketTestServer server;
  const std::string address = server.address("/");
  heartbeatLoop([&] {
    requestHeartbeatStop();
    return RelayAddressLookup{address, {}};
  });
  // Proving that nothing connects needs a time limit, so the test watches for 200 ms.
  EXPECT_FALSE(server.waitForHandshakes(1, std::chrono::milliseconds(200)));
  // A skipped connect counts as neither success nor failure, so neither line is logged.
  EXPECT_TRUE(logLinesStartingWith(kHeartbeatConnected).empty());
  EXPECT_TRUE(logLinesStartingWith(kHeartbeatConnectFailed).empty());
}

TEST(HeartbeatPause, TheRealClocksPauseEndsOnceWoken) {
  // A pause that ignored the signal would hold this test for its full minute.
  const platform::EventHandle wake =
      platform::createEventHandle(true, true, std::string(), nullptr);
  ASSERT_NE(wake, 0u);
  // The event was created already signalled, so no second thread is needed to wake the pause.
  coreClock().pauseUnlessWoken(wake, 60000);
  platform::closeEventHandle(wake);
}

}  // namespace
}  // namespace vantor::core
