// The relay link end to end: the share-note lookup, the connect with the
// plugin's key, the heartbeat, reconnection after the server goes, the
// lookup's failures, and the intake of relay requests (unbind, and the
// requests that are dropped).
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "harness/build_paths.h"
#include "harness/plugin_scenario.h"
#include "platform/ini_file.h"

namespace vantor::e2e {
namespace {

using namespace std::chrono_literals;

// Runs the plugin in a host process against a loopback relay server and a note service, and judges
// it from outside by its log lines, the frames it sends, the lookups it makes and the binding
// file. Each test gets a fresh PluginScenario; connect(), or init() and then enable(), sets the
// plugin going, and TearDown disables it. Logs, handshakes and lookups add up over a test, so the
// checks compare with a count or position taken earlier, or with a running total. What the plugin
// does in its own time is awaited with a time limit.
constexpr std::string_view kNotConnected = "(心跳)->检测到未连接服务端，正在投递连接！";
constexpr std::string_view kConnectFailed = "(心跳)->连接失败！错误原因：";
constexpr std::string_view kConnected = "(心跳)->连接成功，key：";
constexpr std::string_view kDisconnected = "与中转服务器连接断开！";
// A prefix: the group number follows, as in 重新绑定->555.
constexpr std::string_view kRebind = "重新绑定->";
constexpr std::string_view kBindingFile = "记录.txt";

class RelayLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (pluginLibrary().empty())
      GTEST_SKIP() << "this build has no plugin library";
    ASSERT_TRUE(run_.ready());
  }
  // Runs after a skipped or failed SetUp too, hence the second check for the library before the
  // host is asked to disable it.
  void TearDown() override {
    if (!pluginLibrary().empty())
      run_.host().disable();
  }

  HostProcess& host() { return run_.host(); }
  RelayServer& relay() { return run_.relay(); }

  PluginScenario run_{HostFlavour::kCz};
};

TEST_F(RelayLinkTest, LooksTheAddressUpConnectsWithTheKeyAndLogsItMasked) {
  ASSERT_TRUE(run_.connect());
  const std::string key = run_.relayKey();
  ASSERT_FALSE(key.empty());

  std::vector<testing::RecordedRequest> lookups = run_.shareNote().requests();
  // Fatal, because the first lookup is indexed next.
  ASSERT_FALSE(lookups.empty());
  for (const std::string& fault :
       ShareNoteService::requestFaults(lookups[0], PluginScenario::kShareKey))
    ADD_FAILURE() << fault;

  // The note's "&amp;" reads "&"; the key follows the address directly.
  EXPECT_EQ(relay().targets(), std::vector<std::string>{"/ws?from=note&key=" + key});

  std::vector<std::string> logs = host().logs();
  EXPECT_EQ(host().logCount(std::string(kConnected) + maskedRelayKey(key)), 1u);
  // The message gives only the length of the line, so a failure does not print the key itself.
  for (const std::string& text : logs)
    EXPECT_EQ(text.find(key), std::string::npos) << "the key in clear: " << text.size();
}

TEST_F(RelayLinkTest, SendsAHeartbeatAboutEverySecondInTheDatePicture) {
  ASSERT_TRUE(run_.connect());
  const std::regex picture(
      u8text(u8"[0-9]{4}年[0-9]{2}月[0-9]{2}日 [0-9]{2}时[0-9]{2}分[0-9]{2}秒"));
  std::vector<RelayServer::Frame> frames;
  // Four beats give three gaps to measure.
  while (frames.size() < 4) {
    std::optional<RelayServer::Frame> frame = relay().nextFrame(5s);
    ASSERT_TRUE(frame.has_value()) << "after " << frames.size() << " beats";
    EXPECT_TRUE(std::regex_match(frame->text, picture)) << frame->text;
    frames.push_back(std::move(*frame));
  }
  for (size_t i = 1; i < frames.size(); ++i) {
    const auto gap = frames[i].arrived - frames[i - 1].arrived;
    // The range allows for scheduling jitter around one second, yet a skipped beat, a gap of about
    // 2000 ms, still fails.
    EXPECT_GT(gap, 700ms);
    EXPECT_LT(gap, 1600ms);
  }
}

TEST_F(RelayLinkTest, LogsADropAndReconnectsInTheNextCycle) {
  ASSERT_TRUE(run_.connect());
  relay().drop();
  EXPECT_TRUE(host().waitForLog(kDisconnected));
  // The handshake count is a total: 1 from connect(), 2 after the drop and 3 after the restart
  // below.
  ASSERT_TRUE(relay().waitForHandshakes(2, 10s));
  // Asks for two such lines, since the first connection has already logged one.
  EXPECT_TRUE(host().waitForLog(kConnected, 10s, 2));
  EXPECT_TRUE(relay().nextFrame(5s).has_value());

  // A server that goes and comes back is found again too.
  relay().stop();
  // Waiting for a failed try before the restart makes sure the plugin has met the stopped server.
  ASSERT_TRUE(host().waitForLog(kConnectFailed, 10s));
  relay().restart();
  EXPECT_TRUE(relay().waitForHandshakes(3, 10s));
}

TEST_F(RelayLinkTest, EachLookupFailureGivesTheFailureLinesEveryCycle) {
  struct Case {
    const char* what;
    ShareNoteService::Mode mode;
  };
  // Not run_.connect(), as no connection can come about here; each round enables and disables the
  // plugin itself.
  ASSERT_TRUE(host().init().ok);
  size_t seen = 0;
  for (const Case& c : {Case{"not JSON", ShareNoteService::Mode::kNotJson},
                        Case{"path missing", ShareNoteService::Mode::kPathMissing},
                        Case{"status 500", ShareNoteService::Mode::kStatus500}}) {
    run_.shareNote().setMode(c.mode);
    const size_t before = host().logCount(kConnectFailed);
    ASSERT_TRUE(host().enable().ok);
    // Two more failures than before, so a single try without a retry in the next cycle does not
    // pass. With 2 lines logged earlier, it waits for 4.
    EXPECT_TRUE(host().waitForLog(kConnectFailed, 10s, before + 2)) << c.what;
    // Not an equality: a cycle may be caught after its first line and before its failure line.
    EXPECT_GE(host().logCount(kNotConnected), host().logCount(kConnectFailed)) << c.what;
    // Disabled before the mode changes, so that the failures of a round belong to its own mode.
    ASSERT_TRUE(host().disable().ok);
    // Shows that this round really asked the note service.
    EXPECT_GT(run_.shareNote().requests().size(), seen) << c.what;
    seen = run_.shareNote().requests().size();
  }
  // The note service gone altogether.
  run_.shareNote().stop();
  const size_t before = host().logCount(kConnectFailed);
  ASSERT_TRUE(host().enable().ok);
  EXPECT_TRUE(host().waitForLog(kConnectFailed, 10s, before + 2)) << "note down";
  // Covers all four rounds, as the counts run from the start of the test.
  EXPECT_EQ(host().logCount(kConnected), 0u);
  EXPECT_TRUE(relay().targets().empty());
}

TEST_F(RelayLinkTest, AnUnbindRequestRemovesTheBindingWithTheCodeAsTextOrNumber) {
  platform::IniFile bindings(host().gbkDataPath(kBindingFile));
  const std::string app(HostProcess::kAppId);
  ASSERT_TRUE(bindings.write(app, "555", "openid-a"));
  ASSERT_TRUE(bindings.write(app, "556", "openid-b"));
  ASSERT_TRUE(bindings.write(app, "557", "openid-c"));
  ASSERT_TRUE(run_.connect());

  relay().send(u8text(u8R"({"AppID":"102030","code":"7","Group":"555"})"));
  relay().send(u8text(u8R"({"AppID":"102030","code":7,"Group":"556"})"));
  EXPECT_TRUE(host().waitForLog(std::string(kRebind) + "555"));
  EXPECT_TRUE(host().waitForLog(std::string(kRebind) + "556"));
  // The log line alone does not prove that the entry has left the file, so the file is polled for
  // up to 5 s.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while ((!bindings.read(app, "555").empty() || !bindings.read(app, "556").empty()) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(bindings.read(app, "555"), "");
  EXPECT_EQ(bindings.read(app, "556"), "");
  // No request named this group, so its binding must survive.
  EXPECT_EQ(bindings.read(app, "557"), "openid-c");
}

TEST_F(RelayLinkTest, RequestsThatAreNoObjectOrHaveAnUnknownCodeDoNothing) {
  platform::IniFile bindings(host().gbkDataPath(kBindingFile));
  const std::string app(HostProcess::kAppId);
  ASSERT_TRUE(bindings.write(app, "555", "openid-a"));
  ASSERT_TRUE(bindings.write(app, "600", "openid-z"));
  ASSERT_TRUE(run_.connect());
  const std::string before = bindings.readText();
  // Lines from this index on were logged after the connection was up.
  const size_t logsBefore = host().logs().size();

  for (std::u8string_view text : {
           std::u8string_view(u8R"({"AppID":"102030","code":"7","Group":"555")"),  // bad JSON
           std::u8string_view(
               u8R"( {"AppID":"102030","code":"7","Group":"555"})"),  // leading blank
           std::u8string_view(u8R"({"AppID":"102030","code":"99","Group":"555"})"),
           std::u8string_view(u8""),
       })
    relay().send(u8text(text));
  // Requests run on pool workers in any order: a last, valid one for another
  // group shows the others have been taken in.
  relay().send(u8text(u8R"({"AppID":"102030","code":"7","Group":"600"})"));
  ASSERT_TRUE(host().waitForLog(std::string(kRebind) + "600"));
  // The valid request may overtake earlier ones on another worker; the pause gives those time to
  // show an effect.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(bindings.read(app, "555"), "openid-a");
  std::vector<std::string> logs = host().logs();
  for (size_t i = logsBefore; i < logs.size(); ++i) {
    // Heartbeat lines may appear at any moment and are let through; rfind with position 0 tests
    // for the prefix.
    EXPECT_TRUE(logs[i] == std::string(kRebind) + "600" || logs[i].rfind("(心跳)", 0) == 0)
        << "unexpected log line " << i;
  }
  (void)before;
}

TEST_F(RelayLinkTest, HundredServerFlapsLeaveThreadAndHandleCountsFlat) {
  ASSERT_TRUE(run_.connect());
  // One flap first: the counts are those of a process that has reconnected.
  ASSERT_EQ(relay().flap(1), 1);
  std::this_thread::sleep_for(500ms);
  std::optional<ProcessCounts> baseline = host().counts();
  ASSERT_TRUE(baseline.has_value());
  EXPECT_EQ(relay().flap(100), 100);
  std::this_thread::sleep_for(500ms);
  std::optional<ProcessCounts> after = host().counts();
  ASSERT_TRUE(after.has_value());
  // One thread left behind per flap would add about 100, far over the allowance of 2; the same
  // holds for handles and their 20.
  EXPECT_LE(after->threads, baseline->threads + 2);
  EXPECT_LE(after->handles, baseline->handles + 20);
  EXPECT_TRUE(relay().nextFrame(5s).has_value());
}

}  // namespace
}  // namespace vantor::e2e
