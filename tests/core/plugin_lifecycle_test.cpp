/*
 * Runs init, enable, disable and unload in the orders a host may use and checks what they start
 * and stop: the request pool, the heartbeat, the relay link, the stored relay key and the pending
 * list. That state is shared by the whole process, so each case starts from an init and the
 * fixture disables the plugin afterwards. A disable on the host's thread returns with the
 * heartbeat ended and the pool closed. One made on a pool task or on the heartbeat itself must not
 * wait, and the heartbeat then does the closing on its way out.
 */
#include "core/plugin_lifecycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/heartbeat.h"
#include "core/plugin/entry_points.h"
#include "core/plugin_config.h"
#include "core_fixture.h"
#include "platform/files.h"
#include "support/process_lock.h"
#include "support/wait_for.h"

namespace vantor::core {
namespace {

using testing::CoreFixture;
using vantor::testing::waitFor;

// Compared character for character, so a change to any field of the plugin's information has to be
// repeated here.
constexpr std::string_view kExpectedPluginInfo =
    R"({"name":"Qd·Vantor·后端","author":"Wenrik","ver":"4.8.3","text":"Vantor后端"})";

class PluginLifecycleTest : public CoreFixture {
 protected:
  // The lock is a member with its own initialiser, so it has been tried by the time this body
  // runs.
  PluginLifecycleTest() { EXPECT_TRUE(runDirectoryLock_.held()); }
  // Also runs when an ASSERT ended the case early, and before the base fixture goes, so a running
  // pool or heartbeat is not carried into the next case.
  ~PluginLifecycleTest() override {
    disablePlugin(host::HostKind::kCz, {});
    clearHeartbeatStop();
  }

  // Initialises for `host`, then keeps the data in the scratch folder.
  const char* initInScratch(host::HostKind host) {
    // Init points the data directory at the run directory's folder, so the scratch folder can only
    // be set after it; the other way round, init would undo the setting. The host kind ends up as
    // cz whatever host was passed.
    const char* info = initPlugin(host, robotKey());
    setDataDirectory(dataDirectory());
    host::hostContext().setHostKind(host::HostKind::kCz);
    return info;
  }

  static bool poolRunning() {
    return requestPool().getPoolState() == services::ThreadPool::kRunning;
  }

 private:
  // An init uses the data folder of the test program's own run directory (a
  // Bee init deletes its pending list), which the cases running beside this
  // one in other processes share.
  vantor::testing::ProcessLock runDirectoryLock_{"plugin_lifecycle_test.lock"};
};

TEST_F(PluginLifecycleTest, InitReturnsThePluginInfoAndMakesTheDataFolder) {
  const std::string folder = dataDirectoryFor(platform::runDirectory());
  const char* first = initPlugin(host::HostKind::kCz, robotKey());
  EXPECT_EQ(std::string_view(first), kExpectedPluginInfo);
  EXPECT_EQ(vantor::core::dataDirectory(), folder);
  EXPECT_TRUE(platform::isDirectory(folder));
  // The closing backslash matters, because file names are appended to the folder text directly.
  EXPECT_TRUE(folder.ends_with("\\plugin_data\\Qd·Vantor·后端\\")) << folder;
  // The text of an earlier init stays readable after the next one.
  const char* second = initPlugin(host::HostKind::kBee, robotKey());
  EXPECT_EQ(std::string_view(first), kExpectedPluginInfo);
  EXPECT_EQ(std::string_view(second), kExpectedPluginInfo);
}

TEST_F(PluginLifecycleTest, BeeInitClearsThePendingListAndCzInitKeepsIt) {
  const std::string list = dataDirectoryFor(platform::runDirectory()) + "待记录.txt";
  // This first init makes the folder, without which the list could not be written. The second cz
  // init is the one under test.
  initPlugin(host::HostKind::kCz, robotKey());
  ASSERT_TRUE(platform::writeFileBytes(list, "a1/b2/"));
  initPlugin(host::HostKind::kCz, robotKey());
  EXPECT_TRUE(platform::fileExists(list));
  initPlugin(host::HostKind::kBee, robotKey());
  EXPECT_FALSE(platform::fileExists(list));
  initPlugin(host::HostKind::kBee, robotKey());  // a missing list is no error
  EXPECT_FALSE(platform::fileExists(list));
}

// The second enable cannot create the pool again and logs that, but it must leave the running
// pool, the heartbeat and the stored key as they were.
TEST_F(PluginLifecycleTest, EnableTwiceKeepsTheKeyAndOneHeartbeat) {
  initInScratch(host::HostKind::kCz);
  enablePlugin(host::HostKind::kCz, robotKey());
  const std::string key = PluginConfig(dataDirectory()).relayKey("Cz");
  // Three characters of "Cz_" and six more.
  EXPECT_EQ(key.size(), 9u);
  EXPECT_TRUE(key.starts_with("Cz_")) << key;
  EXPECT_TRUE(poolRunning());
  EXPECT_EQ(requestPool().getMaxThreads(), 20);
  EXPECT_GE(requestPool().getLiveThreads(), 10);
  EXPECT_TRUE(waitFor([] { return isHeartbeatRunning(); }));
  // Without share-note settings every cycle tells why it cannot connect.
  EXPECT_TRUE(waitFor([&] {
    return !logLinesStartingWith(std::string("(心跳)->连接失败！错误原因：") +
                                 std::string(kShareNoteSettingsInvalid))
                .empty();
  }));

  enablePlugin(host::HostKind::kCz, robotKey());
  EXPECT_EQ(PluginConfig(dataDirectory()).relayKey("Cz"), key);
  // Both lines in this order and no third: success from the first enable, failure from the second.
  EXPECT_EQ(logLinesStartingWith("线程池创建"),
            (std::vector<std::string>{"线程池创建成功！", "线程池创建失败，请重启框架后再试"}));
  EXPECT_TRUE(isHeartbeatRunning());

  disablePlugin(host::HostKind::kCz, {});
  // Checked without waitFor, because a disable from the host's thread returns only once the
  // heartbeat has ended.
  EXPECT_FALSE(isHeartbeatRunning());
  EXPECT_FALSE(poolRunning());
  EXPECT_EQ(relayClient().getConnectStatus(), platform::kWebSocketNotConnected);
}

// Each stop must cope with nothing running, and a repeated stop must not block the next start.
TEST_F(PluginLifecycleTest, DisableWithoutEnableAndTwiceInARowIsHarmless) {
  initInScratch(host::HostKind::kCz);
  disablePlugin(host::HostKind::kCz, {});
  enablePlugin(host::HostKind::kCz, robotKey());
  disablePlugin(host::HostKind::kCz, {});
  disablePlugin(host::HostKind::kCz, {});
  EXPECT_FALSE(isHeartbeatRunning());
  // A later enable starts everything again.
  enablePlugin(host::HostKind::kCz, robotKey());
  EXPECT_TRUE(poolRunning());
  EXPECT_TRUE(waitFor([] { return isHeartbeatRunning(); }));
}

// A host that calls disable back from inside a relay task.
void disableFromTask(std::uintptr_t done, std::uintptr_t) {
  disablePlugin(host::HostKind::kCz, {});
  // Set only after the disable has returned, so a true flag proves that it did not hang.
  reinterpret_cast<std::atomic<bool>*>(done)->store(true);
}

// The pool cannot finish while this task runs, so a disable that waited for the pool here would
// wait for itself.
TEST_F(PluginLifecycleTest, ADisableFromAPoolTaskDoesNotWaitForItself) {
  initInScratch(host::HostKind::kCz);
  enablePlugin(host::HostKind::kCz, robotKey());
  ASSERT_TRUE(waitFor([] { return isHeartbeatRunning(); }));
  std::atomic<bool> done{false};
  ASSERT_TRUE(requestPool().postTask(disableFromTask, reinterpret_cast<std::uintptr_t>(&done)));
  EXPECT_TRUE(waitFor([&] { return done.load(); }));
  // The heartbeat ends and closes the pool behind the task.
  EXPECT_TRUE(waitFor([] { return !isHeartbeatRunning() && !poolRunning(); }));
}

TEST_F(PluginLifecycleTest, ADisableCalledBackOnTheHeartbeatWhileTheHostDisablesEndsBoth) {
  initInScratch(host::HostKind::kCz);
  std::atomic<bool> hostDisabling{false};
  std::atomic<bool> calledBack{false};
  host_.setHook([&](const std::string& request) {
    // Lets through the first heartbeat log line only. The order of the two tests matters: other
    // requests must not use up the single callback. The flag is set before the disable below, so
    // heartbeat lines logged during it do not start another.
    if (request.find("(心跳)->") == std::string::npos || calledBack.exchange(true)) {
      return;
    }
    // The host disables on its own thread meanwhile and waits for the
    // heartbeat; a disable here that waited too would never return.
    EXPECT_TRUE(waitFor([&] { return hostDisabling.load(); }));
    // The flag is raised just before the host's own disable begins, so the pause gives that call
    // time to get under way and the two to overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    disablePlugin(host::HostKind::kCz, {});
  });
  enablePlugin(host::HostKind::kCz, robotKey());
  ASSERT_TRUE(waitFor([] { return isHeartbeatRunning(); }));
  hostDisabling.store(true);
  disablePlugin(host::HostKind::kCz, {});
  // The hook refers to this case's local flags, so it has to go before they do; by now the
  // heartbeat that calls it has ended.
  host_.setHook(nullptr);
  EXPECT_TRUE(calledBack.load());
  EXPECT_FALSE(isHeartbeatRunning());
  EXPECT_FALSE(poolRunning());
}

// No disable comes from the host's thread here, so nobody else is there to close the pool once the
// heartbeat has stopped.
TEST_F(PluginLifecycleTest, ADisableCalledBackOnTheHeartbeatAloneStillStopsEverything) {
  initInScratch(host::HostKind::kCz);
  std::atomic<bool> calledBack{false};
  host_.setHook([&](const std::string& request) {
    if (request.find("(心跳)->") != std::string::npos && !calledBack.exchange(true)) {
      disablePlugin(host::HostKind::kCz, {});
    }
  });
  // The hook is in place before this, so the first heartbeat line already triggers it.
  enablePlugin(host::HostKind::kCz, robotKey());
  EXPECT_TRUE(waitFor([&] { return calledBack.load(); }));
  // The heartbeat ends and closes the pool and the link itself.
  EXPECT_TRUE(waitFor([] { return !isHeartbeatRunning() && !poolRunning(); }));
  host_.setHook(nullptr);
}

// No disable goes before the unload, so the unload has to stop the pool and the heartbeat itself.
TEST_F(PluginLifecycleTest, UnloadIsADisable) {
  initInScratch(host::HostKind::kCz);
  enablePlugin(host::HostKind::kCz, robotKey());
  unloadPlugin(host::HostKind::kCz, {});
  EXPECT_FALSE(isHeartbeatRunning());
  EXPECT_FALSE(poolRunning());
}

// Takes each host through its whole sequence with null for every argument. Events and messages
// answer 0, init still returns the full information, and a null robot key leaves the current key
// empty. The closing checks come after the last unload, so they also show that enabling with null
// left no heartbeat behind.
TEST_F(PluginLifecycleTest, EveryEntryPointTakesNullArguments) {
  EXPECT_EQ(std::string_view(vantorCzInitialise(nullptr)), kExpectedPluginInfo);
  vantorCzEnable(nullptr);
  vantorCzSettings(nullptr);
  EXPECT_EQ(vantorCzEvent(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(vantorCzGroupMessage(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(vantorCzPrivateMessage(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  vantorCzDisable(nullptr);
  vantorCzUnload(nullptr);
  EXPECT_EQ(std::string_view(vantorBeeInitialise(nullptr)), kExpectedPluginInfo);
  vantorBeeEnable(nullptr);
  vantorBeeSettings(nullptr);
  EXPECT_EQ(vantorBeeEvent(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(vantorBeeGroupMessage(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  vantorBeeDisable(nullptr);
  vantorBeeUnload(nullptr);
  EXPECT_FALSE(isHeartbeatRunning());
  EXPECT_EQ(host::hostContext().currentRobotKey(), "");
}

}  // namespace
}  // namespace vantor::core
