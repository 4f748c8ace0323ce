// The built plugin library as a host sees it: its export and import tables,
// the lifecycle entry points, and entry points called in ways a careless host
// calls them. Scenarios that need the relay link live in relay_link_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "harness/build_paths.h"
#include "harness/library_file.h"
#include "harness/plugin_scenario.h"
#include "platform/ini_file.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vantor::e2e {
namespace {

using namespace std::chrono_literals;

struct Export {
  std::string_view name;  // GBK
  int arguments;
};

constexpr Export kExports[] = {
    {"Bee_初始化", 1},   {"Bee_插件被启用", 1},   {"Bee_插件被禁用", 1},   {"Bee_插件被卸载", 1},
    {"Bee_插件设置", 1}, {"Bee_收到通常事件", 6}, {"Bee_收到群聊消息", 5}, {"cz_初始化", 1},
    {"cz_插件启用", 1},  {"cz_插件禁用", 1},      {"cz_插件卸载", 1},      {"cz_插件设置", 1},
    {"cz_私聊消息", 5},  {"cz_群聊消息", 6},      {"cz_通常事件", 7},
};

constexpr std::string_view kPluginInfo =
    R"({"name":"Qd·Vantor·后端","author":"Wenrik","ver":"4.8.3","text":"Vantor后端"})";
constexpr std::string_view kPoolCreated = "线程池创建成功！";
constexpr std::string_view kPoolFailed = "线程池创建失败，请重启框架后再试";
constexpr std::string_view kConnected = "(心跳)->连接成功，key：";

class PluginLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (pluginLibrary().empty())
      GTEST_SKIP() << "this build has no plugin library";
  }
};

TEST_F(PluginLibraryTest, ExportsExactlyTheFifteenEntryPointsAndImportsOnlySystemLibraries) {
  std::optional<LibraryTables> tables = readLibraryTables(pluginLibrary());
  ASSERT_TRUE(tables.has_value()) << utf8Path(pluginLibrary());
  std::vector<std::string> expected;
  for (const Export& entry : kExports)
    expected.emplace_back(entry.name);
  std::vector<std::string> exported = tables->exports;
  std::sort(expected.begin(), expected.end());
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, expected);
#if defined(_WIN32)
  EXPECT_EQ(tables->moduleName, "Qd·Vantor·后端.dll");
  // A system library is one the system folder holds; the static runtime
  // brings no library of its own (libstdc++, libgcc, libwinpthread).
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_FALSE(tables->imports.empty());
  for (const std::string& name : tables->imports) {
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::wstring(system, length)) /
                                        std::filesystem::path(name)))
        << name;
  }
#endif
}

TEST_F(PluginLibraryTest, EveryExportTakesItsArgumentsAndToleratesNullForEach) {
  for (HostFlavour flavour : {HostFlavour::kBee, HostFlavour::kCz}) {
    HostProcess host(flavour);
    ASSERT_TRUE(host.load());
    const std::string_view prefix = flavour == HostFlavour::kBee ? "Bee_" : "cz_";
    // Init first, as every host does; then the others in their table order.
    std::vector<Export> order;
    for (const Export& entry : kExports) {
      if (entry.name.rfind(prefix, 0) == 0)
        order.push_back(entry);
    }
    for (const Export& entry : order) {
      EntryResult result =
          host.call(entry.name, std::vector<std::optional<std::string>>(entry.arguments));
      EXPECT_TRUE(result.ok) << entry.name.size() << ": " << result.error;
    }
    EXPECT_EQ(host.exit(0), 0);
  }
}

TEST_F(PluginLibraryTest, InitReturnsThePluginInfoAndMakesTheDataFolder) {
  for (HostFlavour flavour : {HostFlavour::kBee, HostFlavour::kCz}) {
    HostProcess host(flavour);
    ASSERT_TRUE(host.load());
    EXPECT_FALSE(std::filesystem::exists(host.dataDirectory()));
    EntryResult info = host.init();
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.text, kPluginInfo);
    EXPECT_TRUE(std::filesystem::is_directory(host.dataDirectory()));
    // A second init answers the same text, and the first stays readable
    // until then (the host read it above).
    EXPECT_EQ(host.init().text, kPluginInfo);
  }
}

TEST_F(PluginLibraryTest, BeeInitRemovesThePendingListAndCzKeepsIt) {
  for (HostFlavour flavour : {HostFlavour::kBee, HostFlavour::kCz}) {
    HostProcess host(flavour);
    ASSERT_TRUE(host.load());
    std::filesystem::create_directories(host.dataDirectory());
    const std::filesystem::path pending = host.dataDirectory() / u8"待记录.txt";
    { std::ofstream(pending, std::ios::binary) << "openid-1/openid-2/"; }
    ASSERT_TRUE(host.init().ok);
    EXPECT_EQ(std::filesystem::exists(pending), flavour == HostFlavour::kCz);
  }
}

TEST_F(PluginLibraryTest, FirstEnableWritesTheRelayKeyAndASecondKeepsIt) {
  struct Case {
    HostFlavour flavour;
    std::string pattern;
  };
  for (const Case& c :
       {Case{HostFlavour::kCz, "Cz_[1-9][0-9]{5}"},
        Case{HostFlavour::kBee, std::string(HostProcess::kAppId) + "_[1-9][0-9]{5}"}}) {
    PluginScenario run(c.flavour);
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.host().init().ok);
    EXPECT_EQ(run.relayKey(), "");
    ASSERT_TRUE(run.host().enable().ok);
    EXPECT_TRUE(run.host().waitForLog(kPoolCreated));
    const std::string key = run.relayKey();
    EXPECT_TRUE(std::regex_match(key, std::regex(c.pattern))) << key;
    ASSERT_TRUE(run.host().disable().ok);
    ASSERT_TRUE(run.host().enable().ok);
    EXPECT_TRUE(run.host().waitForLog(kPoolCreated, HostProcess::kWait, 2));
    EXPECT_EQ(run.relayKey(), key);
    run.host().disable();
  }
}

TEST_F(PluginLibraryTest, EnablingTwiceKeepsOneHeartbeatAndOneConnection) {
  PluginScenario run(HostFlavour::kCz);
  ASSERT_TRUE(run.ready());
  ASSERT_TRUE(run.connect());
  ASSERT_TRUE(run.host().enable().ok);
  EXPECT_TRUE(run.host().waitForLog(kPoolFailed));
  // Two heartbeat threads would make a second connection, or two beats a cycle.
  std::this_thread::sleep_for(3500ms);
  EXPECT_EQ(run.relay().targets().size(), 1u);
  int frames = 0;
  while (run.relay().nextFrame(0ms))
    ++frames;
  EXPECT_LE(frames, 6) << "beats in 3.5 s";
  EXPECT_EQ(run.host().logCount(kConnected), 1u);
  EXPECT_TRUE(run.host().disable().ok);
}

TEST_F(PluginLibraryTest, UnloadRightAfterEnableWithoutDisableEndsTheProcessNormally) {
  PluginScenario run(HostFlavour::kCz);
  ASSERT_TRUE(run.ready());
  ASSERT_TRUE(run.host().init().ok);
  ASSERT_TRUE(run.host().enable().ok);
  ASSERT_TRUE(run.host().freeLibrary());
  // The heartbeat runs on after the host let go of the library.
  ASSERT_TRUE(run.relay().waitForHandshakes(1, 15s));
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(run.host().running());
  EXPECT_EQ(run.host().exit(0), 0);
}

TEST_F(PluginLibraryTest, DisableDuringAHandshakeThatNeverCompletesReturnsWithinTwoSeconds) {
  PluginScenario run(HostFlavour::kCz);
  ASSERT_TRUE(run.ready());
  run.relay().turnSilent();
  ASSERT_TRUE(run.host().init().ok);
  ASSERT_TRUE(run.host().enable().ok);
  // The lookup answered; the connect now waits for a handshake that never comes.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (run.shareNote().requests().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(run.shareNote().requests().empty());
  std::this_thread::sleep_for(500ms);
  EntryResult disabled = run.host().disable();
  ASSERT_TRUE(disabled.ok) << disabled.error;
  EXPECT_LT(disabled.took, 2s);
}

TEST_F(PluginLibraryTest, DisableOnTheWindowThreadWhileTheHeartbeatWaitsForItDoesNotDeadlock) {
#if !defined(_WIN32)
  GTEST_SKIP() << "only the Windows host has window threads";
#else
  PluginScenario run(HostFlavour::kCz);
  ASSERT_TRUE(run.ready());
  run.relay().stop();  // every cycle logs twice
  run.host().routeThroughWindowThread(1);
  ASSERT_TRUE(run.host().init().ok);
  ASSERT_TRUE(run.host().enable().ok);
  ASSERT_TRUE(run.host().waitForLog("(心跳)->连接失败！错误原因："));
  // While the window thread is busy the heartbeat's next log call waits for
  // it; disable must serve that call while it waits for the heartbeat.
  EntryResult disabled =
      run.host().callAfterBusyPause(2500ms, run.host().disableName(), {run.host().robotKey()}, 15s);
  ASSERT_TRUE(disabled.ok) << disabled.error;
  EXPECT_LT(disabled.took, 5s);
#endif
}

}  // namespace
}  // namespace vantor::e2e
