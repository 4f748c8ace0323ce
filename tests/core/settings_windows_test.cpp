// The settings windows on the in-memory window toolkit, in both builds: what
// they show when made, what the user's edits write to "配置.ini", and how a
// window ends.
#include "core/settings_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/bee_settings_window.h"
#include "core/cz_settings_window.h"
#include "core/host_events.h"
#include "core/program_globals.h"
#include "host/bee_call_table.h"
#include "host/cz_call_table.h"
#include "host/host_context.h"
#include "platform/files.h"
#include "platform/headless_window_toolkit.h"
#include "platform/ini_file.h"
#include "support/files_scratch.h"
#include "support/simulated_host.h"

namespace vantor::core {
namespace {

using platform::HeadlessWindow;

constexpr int kBeeGetAppIdCall = 48;
constexpr int kBeeButtonMessageCall = 65;
constexpr int kCzLogCall = 1;
constexpr int kCzGetBotListCall = 25;
constexpr std::string_view kAppId = "102000001";

// Prepares the process-wide state the windows work with: data directory, window toolkit, host kind
// and current robot key. Derived fixtures pass the host kind together with the separator its
// requests use.
class SettingsWindowTest : public ::testing::Test {
 protected:
  SettingsWindowTest(host::HostKind hostKind, std::string_view separator)
      : host_(separator), hostKind_(hostKind) {
    setDataDirectory(scratch_.path() + "\\");
    platform::setWindowToolkit(&toolkit_);
    host::hostContext().trustRoutineAddress(host_.routineAddress());
    host::hostContext().setHostKind(hostKind);
    host::hostContext().setCurrentRobotKey(robotKey());
  }
  ~SettingsWindowTest() override {
    // The windows are closed while the toolkit is still set. Only then are the globals reset,
    // because toolkit_ and scratch_ are destroyed after this body and nothing may refer to them
    // any longer.
    closeSettingsWindows();
    platform::setWindowToolkit(nullptr);
    host::hostContext().setHostKind(host::HostKind::kNone);
    host::hostContext().setCurrentRobotKey("");
    setDataDirectory("");
  }

  std::string robotKey(std::string_view appId = kAppId) const {
    const std::string api = host_.apiText();
    return vantor::testing::robotKeyJson({{"api", api}, {"plugin_id", "p1"}, {"app_id", appId}});
  }

  std::string configPath() const { return scratch_.join("配置.ini"); }
  std::string configBytes() const { return platform::readFileBytes(configPath()); }
  std::string config(std::string_view section, std::string_view key) const {
    // Each read opens the file anew, so it shows what has been stored on disk and not what a
    // window holds.
    return platform::IniFile(configPath()).read(section, key);
  }
  void store(std::string_view section, std::string_view key, std::string_view value) const {
    ASSERT_TRUE(platform::IniFile(configPath()).write(section, key, value));
  }

  // Opens the host's window and returns it.
  std::shared_ptr<HeadlessWindow> open() {
    openSettingsWindow(hostKind_);
    // Closed windows no longer appear in this list, so a count of one also holds when a test
    // opens, closes and opens again.
    const auto windows = toolkit_.windows();
    EXPECT_EQ(windows.size(), 1u);
    return windows.empty() ? nullptr : windows.front();
  }

  static std::string shown(const HeadlessWindow& window, std::string_view name) {
    const auto control = window.control(name);
    // The replacement text keeps a missing control apart from one that is merely empty.
    return control ? control->text : "(no such control)";
  }

  vantor::testing::ScratchDirectory scratch_;
  vantor::testing::SimulatedHost host_;
  platform::HeadlessWindowToolkit toolkit_;
  host::HostKind hostKind_;
};

class BeeSettingsWindowTest : public SettingsWindowTest {
 protected:
  BeeSettingsWindowTest() : SettingsWindowTest(host::HostKind::kBee, host::kBeeSeparator) {
    // The Bee window learns which bot it belongs to by asking the host, so the answer must be
    // scripted before a test opens the window.
    host_.setReply(kBeeGetAppIdCall, std::string(kAppId));
  }
};

class CzSettingsWindowTest : public SettingsWindowTest {
 protected:
  CzSettingsWindowTest() : SettingsWindowTest(host::HostKind::kCz, host::kCzSeparator) {}

  // A nullopt makes the host answer null, which differs from an empty text.
  void scriptBots(std::optional<std::string> reply) { host_.setReply(kCzGetBotListCall, reply); }

  static std::vector<std::string> items(const HeadlessWindow& window) {
    std::vector<std::string> texts;
    const auto list = window.control("组合框1");
    for (const auto& item : list->items)
      texts.push_back(item.first);
    return texts;
  }

  // The fields of the log requests the host received.
  std::vector<std::string> logged() const {
    std::vector<std::string> texts;
    for (const std::string& request : host_.requests()) {
      const auto fields = vantor::testing::splitRequest(request, host::kCzSeparator);
      // The first field is the call number and the third the logged text. Requests with other
      // numbers, such as the one for the bot list, are left out.
      if (fields.size() > 2 && fields[0] == std::to_string(kCzLogCall))
        texts.push_back(fields[2]);
    }
    return texts;
  }
};

// The delimiter "json" is needed because the nickname "乙(测试)" puts a parenthesis right before a
// quote, which would end a plain raw string.
constexpr std::string_view kTwoBots =
    R"json({"data":[{"昵称":"甲","APPID":"102000001"},{"昵称":"乙(测试)","APPID":"102000003"}]})json";

// The comparison is exact: blanks around the word or a doubled word already make it false.
TEST(IniTextToBool, OnlyTheTrueWordIsTrue) {
  EXPECT_TRUE(iniTextToBool("真"));
  for (std::string_view text : {"假", "", "1", "true", " 真", "真 ", "真真"})
    EXPECT_FALSE(iniTextToBool(text)) << text;
}

TEST_F(BeeSettingsWindowTest, ShowsTheStoredValuesAndWritesNothingWhenMade) {
  struct Case {
    std::optional<std::string_view> relayKey;
    std::optional<std::string_view> showSource;
    bool checked;
  };
  const Case cases[] = {
      {"102000001_123456", "真", true},          {"102000001_123456", "假", false},
      {"102000001_123456", std::nullopt, false}, {std::nullopt, "真", true},
      {std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Without this, a key stored by the previous row would still be there in a row that leaves it
    // out.
    platform::removeFile(configPath());
    if (c.relayKey)
      store(kAppId, "秘钥", *c.relayKey);
    if (c.showSource)
      store("显示来源", "显示来源", *c.showSource);
    store(kAppId, "按钮ID", "btn-7");
    const std::string before = configBytes();

    const auto window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(shown(*window, "编辑框1"), c.relayKey.value_or(""));
    EXPECT_EQ(window->control("选择框2")->checked, c.checked);
    EXPECT_EQ(shown(*window, "编辑框2"), "btn-7");
    // Filling the controls must not be taken for an edit, or opening the window would already
    // write to the file.
    EXPECT_EQ(configBytes(), before) << "opening wrote to the file";
    closeSettingsWindows();
  }
}

// Unlike the rows above, this file has neither a button id nor a show-source entry, so it shows
// that reading a missing value doesn't create it.
TEST_F(BeeSettingsWindowTest, MakingTheWindowCreatesNoEntry) {
  store(kAppId, "秘钥", "102000001_123456");
  const std::string before = configBytes();
  ASSERT_TRUE(open());
  EXPECT_EQ(configBytes(), before);
}

TEST_F(BeeSettingsWindowTest, ShowsTheTablesLayout) {
  const auto window = open();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->caption(), "Qd·Vantor·后端");
  EXPECT_EQ(window->rect(), (platform::WindowRect{50, 50, 254, 156}));
  const auto box = window->control("编辑框2");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->rect, (platform::WindowRect{63, 24, 144, 24}));
  // The button id box belongs to the group box, not directly to the window.
  EXPECT_EQ(box->parent, window->control("分组框1")->id);
  EXPECT_EQ(shown(*window, "标签1"), "秘钥：");
  EXPECT_EQ(shown(*window, "选择框2"), "显示来源机器人QQ");
  EXPECT_EQ(shown(*window, "分组框1"), "新版无限");
}

TEST_F(BeeSettingsWindowTest, TheStoredButtonIdFollowsTheBox) {
  // The button messages the bot's arrival in a group sends.
  const auto buttonMessages = [this] {
    std::vector<std::string> ids;
    for (const std::string& request : host_.requests()) {
      const auto fields = vantor::testing::splitRequest(request, host::kBeeSeparator);
      if (fields.size() > 3 && fields[0] == std::to_string(kBeeButtonMessageCall))
        ids.push_back(fields[3]);
    }
    return ids;
  };
  const auto window = open();
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->typeText("编辑框2", "abc"));
  EXPECT_EQ(config(kAppId, "按钮ID"), "abc");
  // The event shows that the stored id is really used: the bot's arrival in a group sends a button
  // message with the text just typed.
  handleHostEvent(host::HostKind::kBee, robotKey(), "group-1", "GROUP_ADD_ROBOT");
  EXPECT_EQ(buttonMessages(), (std::vector<std::string>{"abc"}));

  ASSERT_TRUE(window->typeText("编辑框2", ""));
  EXPECT_EQ(config(kAppId, "按钮ID"), "");
  EXPECT_NE(configBytes().find("按钮ID=\r\n"), std::string::npos) << "the entry stays, empty";
  handleHostEvent(host::HostKind::kBee, robotKey(), "group-2", "GROUP_ADD_ROBOT");
  // The second event adds no message, as the id is now empty. The one counted is still that of
  // group-1.
  EXPECT_EQ(buttonMessages().size(), 1u) << "a button message followed the cleared box";
}

TEST_F(BeeSettingsWindowTest, EditsGoToTheBotTheWindowWasOpenedFor) {
  const auto window = open();
  ASSERT_TRUE(window);
  // Another bot's event makes its key the current one while the window is open.
  host_.setReply(kBeeGetAppIdCall, std::string("102000009"));
  host::hostContext().setCurrentRobotKey(robotKey("102000009"));
  // The window keeps the application id it was opened with. Asking the host again at each edit
  // would store the text under 102000009.
  ASSERT_TRUE(window->typeText("编辑框2", "abc"));
  EXPECT_EQ(config(kAppId, "按钮ID"), "abc");
  EXPECT_EQ(config("102000009", "按钮ID"), "");
}

// The box displays the key, but typing into it changes only the window, not the file.
TEST_F(BeeSettingsWindowTest, TheRelayKeyBoxStoresNothing) {
  store(kAppId, "秘钥", "102000001_123456");
  const auto window = open();
  ASSERT_TRUE(window);
  const std::string before = configBytes();
  ASSERT_TRUE(window->typeText("编辑框1", "other"));
  EXPECT_EQ(configBytes(), before);
}

TEST_F(BeeSettingsWindowTest, AClickTogglesShowSource) {
  store("显示来源", "显示来源", "真");
  const auto window = open();
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->click("选择框2"));
  // The click flips the stored state: "真" becomes "假", and a second click brings "真" back.
  EXPECT_EQ(config("显示来源", "显示来源"), "假");
  ASSERT_TRUE(window->click("选择框2"));
  EXPECT_EQ(config("显示来源", "显示来源"), "真");
}

TEST_F(CzSettingsWindowTest, ListsTheHostsBotsAndLogsTheList) {
  scriptBots(std::string(kTwoBots));
  store("Cz", "秘钥", "Cz_654321");
  const auto window = open();
  ASSERT_TRUE(window);
  EXPECT_EQ(shown(*window, "编辑框1"), "Cz_654321");
  // An item is the nickname followed by the APPID in parentheses. The second nickname has
  // parentheses of its own and must still be shown whole.
  EXPECT_EQ(items(*window), (std::vector<std::string>{"甲(102000001)", "乙(测试)(102000003)"}));
  EXPECT_EQ(logged(), (std::vector<std::string>{std::string(kTwoBots)}));
}

TEST_F(CzSettingsWindowTest, AnEmptyOrUnreadableBotListLeavesTheListEmpty) {
  // The replies are empty, not JSON, JSON whose data is no list, and null. Each still opens a
  // window, and the raw reply is logged, with null logged as empty.
  const std::optional<std::string> replies[] = {std::string(), std::string("not json"),
                                                std::string(R"({"data":5})"), std::nullopt};
  for (const auto& reply : replies) {
    host_.clearRequests();
    scriptBots(reply);
    const auto window = open();
    ASSERT_TRUE(window);
    EXPECT_TRUE(items(*window).empty()) << reply.value_or("(null)");
    EXPECT_EQ(logged(), (std::vector<std::string>{reply.value_or("")}));
    closeSettingsWindows();
  }
}

TEST_F(CzSettingsWindowTest, ChoosingABotShowsAndEditsItsSection) {
  scriptBots(std::string(kTwoBots));
  store("102000003", "按钮ID", "btn-3");
  const auto window = open();
  ASSERT_TRUE(window);
  const std::string before = configBytes();

  ASSERT_TRUE(window->chooseItem("组合框1", 1));
  EXPECT_EQ(shown(*window, "编辑框2"), "btn-3");
  // Choosing a bot changes the text of the box by program, and this must not be stored as if the
  // user had typed it.
  EXPECT_EQ(configBytes(), before) << "showing the bot's id wrote to the file";

  ASSERT_TRUE(window->typeText("编辑框2", "new"));
  EXPECT_EQ(config("102000003", "按钮ID"), "new");
  // The section is the bot's APPID. Taking it from the first parentheses of the item
  // "乙(测试)(102000003)" would give 测试 instead.
  EXPECT_EQ(configBytes().find("[测试]"), std::string::npos);

  // A bot without an id of its own shows the empty text.
  ASSERT_TRUE(window->chooseItem("组合框1", 0));
  EXPECT_EQ(shown(*window, "编辑框2"), "");
  EXPECT_TRUE(window->control("编辑框2")->enabled);
}

// The entry has a nickname but no APPID, so there is no section to store a button id in. The box
// is disabled and takes no typing.
TEST_F(CzSettingsWindowTest, ABotWithoutAnIdDisablesTheButtonIdBox) {
  scriptBots(std::string(R"({"data":[{"昵称":"丙"}]})"));
  const auto window = open();
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->chooseItem("组合框1", 0));
  EXPECT_FALSE(window->control("编辑框2")->enabled);
  EXPECT_FALSE(window->typeText("编辑框2", "x"));
}

TEST_F(CzSettingsWindowTest, TypingBeforeAChoiceAndIntoTheOwnBotBoxWritesNothing) {
  scriptBots(std::string(kTwoBots));
  store("Cz", "秘钥", "Cz_654321");
  const auto window = open();
  ASSERT_TRUE(window);
  const std::string before = configBytes();
  // No bot is chosen yet, so the text has no section to go to and is dropped. The later choice
  // must not store it either.
  ASSERT_TRUE(window->typeText("编辑框2", "early"));
  ASSERT_TRUE(window->chooseItem("组合框1", 1));
  ASSERT_TRUE(window->typeText("编辑框3", "12345"));
  ASSERT_TRUE(window->typeText("编辑框1", "Cz_000000"));
  EXPECT_EQ(configBytes(), before);
}

TEST_F(CzSettingsWindowTest, AClickTogglesShowSource) {
  scriptBots(std::string(kTwoBots));
  const auto window = open();
  ASSERT_TRUE(window);
  // With no stored entry the box starts unchecked, so the first click writes "真" and creates the
  // entry.
  EXPECT_FALSE(window->control("选择框2")->checked);
  ASSERT_TRUE(window->click("选择框2"));
  EXPECT_EQ(config("显示来源", "显示来源"), "真");
  ASSERT_TRUE(window->click("选择框2"));
  EXPECT_EQ(config("显示来源", "显示来源"), "假");
}

TEST_F(BeeSettingsWindowTest, ASecondOpenBringsTheOpenWindowToTheFront) {
  const auto window = open();
  ASSERT_TRUE(window);
  EXPECT_TRUE(settingsWindowOpen());
  openSettingsWindow(host::HostKind::kBee);
  EXPECT_EQ(toolkit_.windows().size(), 1u);
  // The second call makes no new window and only asks the existing one to come forward, once.
  EXPECT_EQ(window->frontRequests(), 1);
}

TEST_F(BeeSettingsWindowTest, AWindowTheUserClosedIsMadeAgain) {
  const auto first = open();
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->closeAsUser());
  EXPECT_FALSE(settingsWindowOpen());
  const auto second = open();
  ASSERT_TRUE(second);
  // `first` still holds the closed window, so its address can't be used again and the comparison
  // proves that a new one was made. A new window needs no request to come to the front.
  EXPECT_NE(first, second);
  EXPECT_EQ(second->frontRequests(), 0);
}

TEST_F(BeeSettingsWindowTest, ACloseFromAnotherThreadEndsTheWindow) {
  const auto window = open();
  ASSERT_TRUE(window);
  // join() waits until the close has returned, so the checks below see its final result.
  std::thread([] { closeSettingsWindows(); }).join();
  EXPECT_FALSE(window->alive());
  EXPECT_FALSE(settingsWindowOpen());
  EXPECT_FALSE(window->typeText("编辑框2", "late"));
  EXPECT_FALSE(window->click("选择框2"));
  EXPECT_EQ(config(kAppId, "按钮ID"), "");
  // No edit was accepted before or after the close, so the settings file was never created.
  EXPECT_FALSE(platform::fileExists(configPath()));
}

TEST_F(BeeSettingsWindowTest, NoEditIsStoredOnceAConcurrentCloseHasReturned) {
  const auto window = open();
  ASSERT_TRUE(window);
  std::atomic<bool> closed{false};
  std::atomic<int> typedAfterClose{0};
  std::thread user([&] {
    for (int i = 0; typedAfterClose.load() < 20; ++i) {
      // The flag is read before typing. Read afterwards, it could mark an edit that was rightly
      // taken before the close as a late one.
      const bool wasClosed = closed.load();
      const bool taken = window->typeText("编辑框2", std::to_string(i));
      if (wasClosed) {
        EXPECT_FALSE(taken) << "an edit was taken after the close returned";
        // The loop ends only after 20 attempts that began after the close, so the refusal is
        // tested repeatedly and not just once.
        ++typedAfterClose;
      }
    }
  });
  std::this_thread::yield();
  closeSettingsWindows();
  // This is read after the close has returned but before the flag is set. An edit still being
  // stored at that point would make the final comparison fail. How many edits came before the
  // close doesn't matter.
  const std::string storedAtClose = config(kAppId, "按钮ID");
  closed = true;
  user.join();
  EXPECT_EQ(config(kAppId, "按钮ID"), storedAtClose);
  EXPECT_FALSE(settingsWindowOpen());
}

}  // namespace
}  // namespace vantor::core
