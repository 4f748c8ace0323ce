/*
 * Drives the group message handler on both host kinds, from the message text to the calls the
 * simulated host receives and the files left behind. A message first sets the current robot key,
 * then is recorded for its group if the bot's setting reads "0", and only then acts as a command.
 * That order shows in the results: the clear command wipes its own record, and a switch takes
 * effect from the next message. The clock stands still, so recorded times can be compared exactly.
 */
#include "core/group_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_directory.h"
#include "core/plugin_config.h"
#include "core/record_time.h"
#include "core/reply_window_record.h"
#include "event_test_fixture.h"
#include "platform/ini_file.h"
#include "platform/websocket_client.h"
#include "services/thread_pool.h"
#include "support/websocket_test_server.h"

namespace vantor::core::testing {
namespace {

using host::HostKind;
using Calls = std::vector<std::string>;

// The helpers build a new object over the data directory on each call, so the tests look at what
// the handler stored there.
class GroupMessageTest : public EventFixture {
 protected:
  ReplyWindowRecord record() const { return ReplyWindowRecord(directory_, kAppId); }
  PluginConfig config() const { return PluginConfig(directory_); }
  std::string binding(std::string_view number) const {
    return platform::IniFile(path(kGroupBindingFileName)).read(kAppId, number);
  }
  std::string recordTime() const { return formatRecordTime(clock_.now()); }
  // The text of the one reply sent, or "" when none was.
  std::string replyText() const {
    // Other calls can precede the reply, such as the run-time query on Cz, so the reply is found
    // by its call number. Field 3 holds its text.
    for (const auto& fields : sends()) {
      if (fields[0] == replyCall()) {
        return fields[3];
      }
    }
    return "";
  }
};

INSTANTIATE_TEST_SUITE_P(BothHosts, GroupMessageTest,
                         ::testing::Values(HostKind::kBee, HostKind::kCz), hostName);

TEST_P(GroupMessageTest, EveryMessageRecordsWhileAllowed) {
  // Only a setting of exactly "0" lets messages be recorded, and a missing one reads as "0". A
  // stored empty text or "00" turns recording off just as "1" does.
  const struct {
    const char* name;
    bool writeSetting;
    std::string setting;
    bool records;
  } cases[] = {
      {"missing setting reads as 0", false, "", true},
      {"0", true, "0", true},
      {"1", true, "1", false},
      {"stored empty is not 0", true, "", false},
      {"other text", true, "00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::removeFile(path(kPluginConfigFileName));
    // The "0" case leaves a record for G1; if it stayed, the "1" case would find it and fail.
    platform::removeFile(path(std::string(kAppId) + ".txt"));
    if (c.writeSetting) {
      ASSERT_TRUE(config().writeIgnoreAtSetting(kAppId, c.setting));
    }
    for (std::string_view text : {"hello", "后端状态 ", "x后端状态", "记"}) {
      // The text doubles as the message id, so each message has its own key and a record left by
      // the previous one can't pass for it.
      const std::string key = robotKey(text);
      EXPECT_EQ(handleGroupMessage(GetParam(), key, "G1", text), 0);
      // The current key is set even when the setting keeps the message out of the record.
      EXPECT_EQ(host::hostContext().currentRobotKey(), key);
      EXPECT_EQ(record().robot("G1"), c.records ? key : "") << text;
      EXPECT_EQ(record().recordTimeText("G1"), c.records ? recordTime() : "") << text;
    }
  }
  // None of them is a command.
  EXPECT_EQ(sends().size(), 0u);
}

TEST_P(GroupMessageTest, BindCommandBindsThenSendsButtonAndFollowUp) {
  ASSERT_TRUE(config().writeButtonId(kAppId, "btn-7"));
  // The host's answer to the button call becomes the text of the follow-up, so the button has to
  // be sent first.
  host_.setReply(std::stoi(buttonCall()), std::string("ROBOT1.0 button 55"));
  EXPECT_EQ(handleGroupMessage(GetParam(), robotKey(), "G1", "记录123"), 0);
  EXPECT_EQ(binding("123"), "G1");
  EXPECT_EQ(record().robot("G1"), robotKey());

  const auto calls = sends();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0][0], buttonCall());
  EXPECT_EQ(calls[0][2], "G1");
  EXPECT_EQ(calls[0][3], "btn-7");
  EXPECT_EQ(calls[1][0], followUpCall());
  EXPECT_EQ(calls[1][1], "p1");
  EXPECT_EQ(calls[1][2], "G1");
  EXPECT_EQ(calls[1][3], "ROBOT1.0 button 55");

  // Binding the number again replaces its group.
  host_.clearRequests();
  handleGroupMessage(GetParam(), robotKey(), "G2", "记录123");
  EXPECT_EQ(binding("123"), "G2");
  // Searching the whole file shows that the old group was replaced rather than left on a second
  // line.
  EXPECT_EQ(fileText(kGroupBindingFileName).find("G1"), std::string::npos);
}

// A missing button id holds back the follow-up as well as the button, but the binding is still
// written.
TEST_P(GroupMessageTest, BindCommandWithoutButtonIdSendsNothing) {
  handleGroupMessage(GetParam(), robotKey(), "G1", "记录77");
  EXPECT_EQ(binding("77"), "G1");
  EXPECT_EQ(sends().size(), 0u);
}

// The texts all start with the bind command, so the button goes out, yet what follows can't serve
// as a key: nothing, a blank, "[", "=" or a line break. The file isn't even created.
TEST_P(GroupMessageTest, BindCommandWithAnUnusableNumberBindsNothingButSendsTheButton) {
  ASSERT_TRUE(config().writeButtonId(kAppId, "btn-7"));
  for (std::string_view text : {"记录", "记录 ", "记录[9", "记录a=b", "记录1\r\n2"}) {
    host_.clearRequests();
    handleGroupMessage(GetParam(), robotKey(), "G1", text);
    EXPECT_FALSE(platform::fileExists(path(kGroupBindingFileName))) << text;
    EXPECT_EQ(sentCallNumbers(), (Calls{buttonCall(), followUpCall()})) << text;
  }
}

TEST_P(GroupMessageTest, BindCommandWithoutGroupBindsNothing) {
  handleGroupMessage(GetParam(), robotKey(), "", "记录5");
  EXPECT_FALSE(platform::fileExists(path(kGroupBindingFileName)));
}

TEST_P(GroupMessageTest, ClearCommandEmptiesTheRecordThenSendsButtonAndFollowUp) {
  ASSERT_TRUE(config().writeButtonId(kAppId, "btn-7"));
  host_.setReply(std::stoi(buttonCall()), std::string("reply of button"));
  // A second group's record shows that the clear command touches only the group it was sent in.
  record().record("G2", "other", clock_.now());
  EXPECT_EQ(handleGroupMessage(GetParam(), robotKey(), "G1", "刷新无限"), 0);
  // The message itself was recorded first, then cleared; the entries stay.
  EXPECT_EQ(record().robot("G1"), "");
  EXPECT_EQ(record().recordTimeText("G1"), "");
  // The default "gone" would come back if the key had been deleted, so an empty result proves that
  // the key is still there with an empty value.
  EXPECT_EQ(platform::IniFile(path(std::string(kAppId) + ".txt")).read("G1", "记录时间", "gone"),
            "");
  // A cleared time is not an error for its reader: the empty text parses to the fallback time.
  EXPECT_EQ(parseRecordTime(record().recordTimeText("G1")).year, kUnreadableRecordTime.year);
  EXPECT_EQ(record().robot("G2"), "other");
  const auto calls = sends();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0][0], buttonCall());
  EXPECT_EQ(calls[1][0], followUpCall());
  EXPECT_EQ(calls[1][3], "reply of button");
}

TEST_P(GroupMessageTest, SwitchesTurnRecordingOffAndOn) {
  const std::string key = robotKey();
  handleGroupMessage(GetParam(), key, "G1", "开启不接收AT");
  EXPECT_EQ(config().ignoreAtSetting(kAppId), "1");
  EXPECT_EQ(replyText(), "开启成功！");
  // Recorded: the switch was still on "0" when the message came.
  EXPECT_EQ(record().robot("G1"), key);

  host_.clearRequests();
  // The switch message itself was recorded, so its record is removed first; otherwise the next
  // check couldn't tell whether "hello" was recorded.
  record().clear("G1");
  handleGroupMessage(GetParam(), key, "G1", "hello");
  EXPECT_EQ(record().robot("G1"), "");
  // Turning recording off doesn't turn commands off: the number is bound while the record stays
  // empty.
  handleGroupMessage(GetParam(), key, "G1", "记录9");
  EXPECT_EQ(binding("9"), "G1");
  EXPECT_EQ(record().robot("G1"), "");

  handleGroupMessage(GetParam(), key, "G1", "关闭不接收AT");
  EXPECT_EQ(config().ignoreAtSetting(kAppId), "0");
  EXPECT_EQ(replyText(), "关闭成功！");
  // The setting was still "1" when this message came, so it isn't recorded; the next "hello" is.
  EXPECT_EQ(record().robot("G1"), "");
  handleGroupMessage(GetParam(), key, "G1", "hello");
  EXPECT_EQ(record().robot("G1"), key);
  EXPECT_EQ(record().recordTimeText("G1"), recordTime());
}

// The clear command doesn't depend on recording being on, so a record made earlier can still be
// wiped.
TEST_P(GroupMessageTest, ClearCommandStillClearsWhileMessagesAreIgnored) {
  ASSERT_TRUE(config().writeIgnoreAtSetting(kAppId, "1"));
  record().record("G1", "earlier", clock_.now());
  handleGroupMessage(GetParam(), robotKey(), "G1", "刷新无限");
  EXPECT_EQ(record().robot("G1"), "");
}

TEST_P(GroupMessageTest, SwitchReplyGoesToTheGroupAsAPassiveReply) {
  handleGroupMessage(GetParam(), robotKey(), "G1", "关闭不接收AT");
  const auto calls = sends();
  ASSERT_EQ(calls.size(), 1u);
  // The plugin id p1, message id m1 and event id e1 are the values in robotKey(), so they show
  // that the reply is addressed from the message's own key.
  const auto& fields = calls[0];
  EXPECT_EQ(fields[0], replyCall());
  EXPECT_EQ(fields[1], "p1");
  EXPECT_EQ(fields[2], "G1");
  EXPECT_EQ(fields[3], "关闭成功！");
  EXPECT_EQ(fields[4], "");    // no picture
  EXPECT_EQ(fields[5], "0");   // not picture-only
  EXPECT_EQ(fields[6], "m1");  // msg_id: a reply
  EXPECT_EQ(fields[7], "e1");
}

std::string expectedReport(bool connected, bool heartbeat, bool pool, bool cz) {
  std::string report = std::string("后端AppID：") + std::string(kAppId) +
                       "\r\n插件名称：Qd·Vantor·后端\r\n插件版本：4.8.3\r\n连接状态：" +
                       (connected ? "正常" : "已断开") + "\r\n心跳状态：" +
                       (heartbeat ? "正常" : "异常") + "\r\n线程池状态：" +
                       (pool ? "正常" : "异常");
  // The run-time line exists on Cz only and brings its own line break in front, so the report ends
  // without one on either host.
  if (cz) {
    report += "\r\n框架运行：3天4小时";
  }
  return report;
}

TEST_P(GroupMessageTest, StatusReportBeforeEnable) {
  host_.setReply(30, std::string("3天4小时"));
  EXPECT_EQ(handleGroupMessage(GetParam(), robotKey(), "G1", "后端状态"), 0);
  EXPECT_EQ(replyText(), expectedReport(false, false, false, onCz()));
  // On Cz the run time is part of the reply's text, so call 30 has to come before call 2. Bee
  // never asks for it, though the answer is set up on both hosts.
  EXPECT_EQ(sentCallNumbers(), onCz() ? (Calls{"30", "2"}) : (Calls{"34"}));
  EXPECT_EQ(record().robot("G1"), robotKey());
}

TEST_P(GroupMessageTest, StatusReportWhileRunning) {
  host_.setReply(30, std::string("3天4小时"));
  vantor::testing::WebSocketTestServer relay;
  ASSERT_TRUE(relayClient().connect(relay.address(), true, nullptr));
  // The pool is shared by the whole program, so this makes sure no earlier test left it running.
  ASSERT_EQ(requestPool().getPoolState(), services::ThreadPool::kStopped);
  ASSERT_TRUE(requestPool().createPool(1, 1));
  markHeartbeatRunning(true);

  const std::string report = buildStatusReport(GetParam(), robotKey());
  handleGroupMessage(GetParam(), robotKey(), "G1", "后端状态");

  // The heartbeat mark, pool and link outlive this test, and StatusReportBeforeEnable expects all
  // three to be off, so they are reset before the results are compared.
  markHeartbeatRunning(false);
  requestPool().closePool();
  relayClient().close();
  EXPECT_EQ(report, expectedReport(true, true, true, onCz()));
  EXPECT_EQ(replyText(), report);
}

TEST_P(GroupMessageTest, StatusReportEachState) {
  // Only the heartbeat: the three states are read independently.
  markHeartbeatRunning(true);
  const std::string report = buildStatusReport(GetParam(), robotKey());
  markHeartbeatRunning(false);
  host_.setReply(30, std::string("3天4小时"));
  // Cuts off the Cz run-time line, since no answer for it was set when the report was built. On
  // Bee the search finds nothing and the whole report is compared.
  EXPECT_EQ(report.substr(0, report.find("\r\n框架运行：")),
            expectedReport(false, true, false, false));
}

TEST_P(GroupMessageTest, CommandsAreWholeAndCaseSensitive) {
  // With a button id stored, a text wrongly taken for a bind or clear command would show up as a
  // call.
  ASSERT_TRUE(config().writeButtonId(kAppId, "btn-7"));
  for (std::string_view text : {"后端状态 ", " 后端状态", "刷新无限!", "开启不接收at",
                                "关闭不接收AT ", "记 录1", "Record1"}) {
    handleGroupMessage(GetParam(), robotKey(), "G1", text);
    EXPECT_EQ(sends().size(), 0u) << text;
  }
  EXPECT_EQ(config().ignoreAtSetting(kAppId), "0");
  // Texts that miss a command are still ordinary messages, so the last one is recorded.
  EXPECT_EQ(record().robot("G1"), robotKey());
  EXPECT_FALSE(platform::fileExists(path(kGroupBindingFileName)));
}

}  // namespace
}  // namespace vantor::core::testing
