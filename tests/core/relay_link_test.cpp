/*
 * Checks the link between the relay client and the request pool: texts to be sent are queued as
 * pool tasks within a byte budget, and received messages run on the pool's workers. Tests that
 * need a full queue first block the workers on a shared gate, so queued work stays put until
 * release opens it. Pool, client and budget outlive a test, so the fixture's destructor puts them
 * back.
 */
#include "core/relay_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/plugin_config.h"
#include "core_fixture.h"
#include "support/wait_for.h"
#include "support/websocket_test_server.h"

namespace vantor::core {
namespace {

using testing::CoreFixture;
using vantor::testing::waitFor;

class RelayLinkTest : public CoreFixture {
 protected:
  // The gate must open first: closePool waits for running tasks, and a blocked worker would never
  // return. The handlers are cleared once the client is closed.
  ~RelayLinkTest() override {
    release();
    requestPool().closePool(services::ThreadPool::kDropQueuedAndWait);
    relayClient().close();
    relayClient().init(nullptr, nullptr, nullptr, nullptr);
    setRelayQueueBudget(kDefaultRelayQueueBytes);
  }

  // Starts the pool with `workers` workers and keeps all of them busy.
  void occupyPool(int workers) {
    ASSERT_TRUE(requestPool().createPool(workers, workers));
    for (int i = 0; i < workers; ++i) {
      ASSERT_TRUE(
          requestPool().postTask(&RelayLinkTest::block, reinterpret_cast<std::uintptr_t>(&gate_)));
    }
    // Posting only queues a task. Without this wait a blocker could still be in the queue and be
    // counted with the texts a test posts.
    ASSERT_TRUE(waitFor([&] { return requestPool().getBusyThreads() == workers; }));
  }

  // Setting a promise twice throws, so the flag lets both a test and the destructor call this.
  void release() {
    if (!releasedSet_) {
      releasedSet_ = true;
      released_.set_value();
    }
  }

  // The task argument is the address of gate_, so the fixture must live until the blocked workers
  // have returned.
  static void block(std::uintptr_t released, std::uintptr_t) {
    reinterpret_cast<const std::shared_future<void>*>(released)->wait();
  }

  // Must stay before gate_, whose initializer takes its future from it.
  std::promise<void> released_;
  std::shared_future<void> gate_ = released_.get_future().share();
  bool releasedSet_ = false;
};

class RelayBudgetTest : public RelayLinkTest {};

// With a budget of 2500, two texts of 1000 bytes fit and a third would pass the limit.
TEST_F(RelayBudgetTest, TextsBeyondTheBudgetAreDroppedAndCountedInOneLine) {
  occupyPool(1);
  setRelayQueueBudget(2500);
  const std::string text(1000, 'x');
  EXPECT_TRUE(postRelayText(text));
  EXPECT_TRUE(postRelayText(text));
  EXPECT_GE(relayQueuedBytes(), 2000);
  EXPECT_FALSE(postRelayText(text));
  EXPECT_FALSE(postRelayText(text));
  EXPECT_FALSE(postRelayText(text));
  // An empty text still fits and still becomes a task.
  EXPECT_TRUE(postRelayText(std::string()));
  // Two texts and the empty one; the blocker is running and no longer counts as queued.
  EXPECT_EQ(requestPool().getQueuedTasks(), 3);

  // The first drop is told at once; the next ones wait for the next line.
  EXPECT_EQ(logLinesStartingWith(kRelayQueueFull),
            std::vector<std::string>{std::string(kRelayQueueFull) + "1"});

  release();
  EXPECT_TRUE(waitFor([] { return requestPool().isPoolIdle(); }));
  EXPECT_EQ(relayQueuedBytes(), 0);
}

TEST_F(RelayLinkTest, QueuedTextsThatACloseDropsLeaveTheBudget) {
  occupyPool(1);
  EXPECT_TRUE(postRelayText(std::string(100, 'x')));
  EXPECT_TRUE(postRelayText(std::string(100, 'y')));
  EXPECT_GT(relayQueuedBytes(), 0);
  // The close drops what is queued once the running task has returned.
  std::thread closer([] { requestPool().closePool(services::ThreadPool::kDropQueuedAndWait); });
  // Opening the gate before the pool is closing would let the worker run the queued texts, and the
  // drop would go untested.
  EXPECT_TRUE(
      waitFor([] { return requestPool().getPoolState() == services::ThreadPool::kClosing; }));
  release();
  closer.join();
  EXPECT_EQ(relayQueuedBytes(), 0);
}

// No pool was created here. The refusal neither uses up budget nor counts as a full queue.
TEST_F(RelayLinkTest, AStoppedPoolRefusesTheText) {
  EXPECT_FALSE(postRelayText("{}"));
  EXPECT_EQ(relayQueuedBytes(), 0);
  EXPECT_TRUE(logLinesStartingWith(kRelayQueueFull).empty());
}

TEST_F(RelayLinkTest, ReceivedRequestsRunOnTheRequestPool) {
  writeDataFile("记录.txt", "[102030]\r\n5001=openidA\r\n");
  ASSERT_TRUE(requestPool().createPool(2, 4));
  bindRelayHandlers();
  vantor::testing::WebSocketTestServer server;
  ASSERT_TRUE(relayClient().connect(server.address("/"), true, nullptr));
  server.sendText(R"({"AppID":"102030","code":"7","Group":"5001"})");
  // The request removes the group's line and leaves the section header. It runs on another thread,
  // so both the file and the log line are waited for.
  EXPECT_TRUE(waitFor([&] { return readDataFile("记录.txt") == "[102030]\r\n"; }));
  EXPECT_TRUE(waitFor([&] { return !logLinesStartingWith("重新绑定->5001").empty(); }));
}

// The pool starts with a maximum of one worker, and that one is blocked, so the message can run
// only if the maximum grows to at least 2.
TEST_F(RelayLinkTest, AMessageThatFindsNoIdleWorkerRaisesTheMaximum) {
  occupyPool(1);
  bindRelayHandlers();
  vantor::testing::WebSocketTestServer server;
  ASSERT_TRUE(relayClient().connect(server.address("/"), true, nullptr));
  server.sendText("{}");
  EXPECT_TRUE(waitFor([] { return requestPool().getMaxThreads() >= 2; }));
}

TEST_F(RelayLinkTest, ADroppedLinkIsLogged) {
  bindRelayHandlers();
  vantor::testing::WebSocketTestServer server;
  ASSERT_TRUE(relayClient().connect(server.address("/"), true, nullptr));
  server.dropClient();
  EXPECT_TRUE(waitFor([&] { return !logLinesStartingWith(kRelayDisconnected).empty(); }));
  EXPECT_EQ(logLines(), std::vector<std::string>{std::string(kRelayDisconnected)});
}

}  // namespace
}  // namespace vantor::core
