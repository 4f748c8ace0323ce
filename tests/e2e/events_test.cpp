// Button clicks, the bot's arrival and the group commands through the real
// plugin library in the simulated host, on both hosts, with the data files
// on disk: what the pending list, the bindings and the reply-window record
// hold afterwards, and which host calls the plugin made.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/host_process.h"
#include "harness/relay_server.h"
#include "harness/share_note_service.h"
#include "platform/calendar_time.h"
#include "platform/local_time.h"
#include "support/tls_front.h"

namespace vantor::e2e {
namespace {

// Data file names as the file system spells them (UTF-8).
std::string_view utf8Name(const char8_t* name) {
  // Plain literals compile to GBK here, so the names are written as char8_t literals and viewed as
  // char. The view copies nothing and stays valid because literals live as long as the program.
  return reinterpret_cast<const char*>(name);
}
const std::string_view kPendingFile = utf8Name(u8"待记录.txt");
const std::string_view kBindingFile = utf8Name(u8"记录.txt");
const std::string_view kConfigFile = utf8Name(u8"配置.ini");
const std::string kRecordFile = std::string(HostProcess::kAppId) + ".txt";

constexpr std::string_view kClick = "INTERACTION_CREATE";
constexpr std::string_view kBotAdded = "GROUP_ADD_ROBOT";
constexpr int kBeeAppIdCall = 48;
constexpr int kLogCall = 1;

// The value of `key` in `section` of an INI text, as the plugin writes them.
std::optional<std::string> iniValue(const std::string& text, std::string_view section,
                                    std::string_view key) {
  // Walks the text line by line and returns the first match. In "[a]\r\nk=v\r\n", section a and
  // key k give "v". A key that stands there with no value gives an empty string, not nothing, and
  // the clear-command test relies on that difference.
  bool inSection = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      // The last line may lack its line end; at then moves past the size and the loop stops.
      end = text.size();
    }
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (!line.empty() && line.front() == '[') {
      // Each header sets the flag anew, so a key in a later section is not taken for one of this
      // section.
      inSection = line == "[" + std::string(section) + "]";
    } else if (inSection && line.starts_with(std::string(key) + "=")) {
      return line.substr(key.size() + 1);
    }
  }
  return std::nullopt;
}

// Seconds between a 记录时间 text and the local time now; nothing when the
// text holds fewer than the date's three numbers. GBK bytes of the unit
// characters are never ASCII digits.
std::optional<double> secondsFromNow(const std::string& recordTime) {
  // Collects each run of digits as one number, whatever stands between the runs.
  std::vector<int> numbers;
  for (size_t i = 0; i < recordTime.size();) {
    if (recordTime[i] >= '0' && recordTime[i] <= '9') {
      int value = 0;
      while (i < recordTime.size() && recordTime[i] >= '0' && recordTime[i] <= '9') {
        value = value * 10 + (recordTime[i++] - '0');
      }
      numbers.push_back(value);
    } else {
      ++i;
    }
  }
  if (numbers.size() < 3) {
    return std::nullopt;
  }
  // Missing time parts count as 0: five numbers {2025, 6, 8, 10, 5} become 10:05:00. Numbers after
  // the sixth are dropped.
  numbers.resize(6, 0);
  const platform::CalendarTime then{numbers[0], numbers[1], numbers[2], numbers[3],
                                    numbers[4], numbers[5], 0};
  const double now = platform::calendarTimeToDateTime(platform::localTimeNow());
  // The two values are in days, hence the factor 86400. A time in the past gives a positive
  // result.
  return (now - platform::calendarTimeToDateTime(then)) * 86400.0;
}

// Becomes the last part of the test's name, as in
// BothHosts/EventsTest.StatusReportBeforeEnable/Cz; gtest accepts just letters, digits and
// underscores there.
std::string flavourName(const ::testing::TestParamInfo<HostFlavour>& info) {
  return info.param == HostFlavour::kCz ? "Cz" : "Bee";
}

// Each test runs once per host flavour, with a host process and a data directory of its own. The
// helpers hide where the two hosts differ: entry names, argument positions and call numbers.
class EventsTest : public ::testing::TestWithParam<HostFlavour> {
 protected:
  // What the host process is started with.
  virtual HostProcess::Options hostOptions() const { return {}; }

  void SetUp() override {
    hostProcess_ = std::make_unique<HostProcess>(GetParam(), hostOptions());
    ASSERT_TRUE(host().running());
    // The replies are set before load and init, so they are in place whenever the plugin first
    // asks. The text for call 30 comes back as the last line of the cz status report.
    host().setReply(kBeeAppIdCall, std::string(HostProcess::kAppId));
    host().setReply(30, std::string("3天4小时"));
    ASSERT_TRUE(host().load());
    ASSERT_TRUE(host().init().ok);
  }

  bool onCz() const { return GetParam() == HostFlavour::kCz; }
  // The two hosts number the same actions differently. A test that names a call through these
  // helpers holds for both.
  int replyCall() const { return onCz() ? 2 : 34; }
  int buttonCall() const { return onCz() ? 18 : 65; }
  int followUpCall() const { return onCz() ? 9 : 51; }

  // The event entry point with the group and kind where the host puts them.
  void event(std::optional<std::string> group, std::string_view kind) {
    // cz takes the group third and the kind sixth, Bee the group second and the kind fifth. The
    // other arguments are distinct fillers. No group at all is passed as a null argument, which is
    // different from an empty text.
    const std::string key = host().robotKey();
    EntryResult result =
        onCz() ? host().call("cz_通常事件", {key, "1", group, "4", "5", std::string(kind), "7"})
               : host().call("Bee_收到通常事件", {key, group, "3", "4", std::string(kind), "6"});
    // A fatal failure leaves this helper alone; the calling test runs on.
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.value, 0u);
  }
  void message(std::optional<std::string> group, std::string_view text) {
    const std::string key = host().robotKey();
    // cz takes the group third and the text fifth, Bee the group second and the text fourth.
    EntryResult result =
        onCz() ? host().call("cz_群聊消息", {key, "1", group, "4", std::string(text), "6"})
               : host().call("Bee_收到群聊消息", {key, group, "3", std::string(text), "5"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.value, 0u);
  }

  // Nothing means that the file does not exist, while an empty file gives an empty string; several
  // tests assert the former.
  std::optional<std::string> file(std::string_view name) const { return host().readDataFile(name); }
  void writeFile(std::string_view name, const std::string& bytes) const {
    // The name is UTF-8, and the char8_t path constructor keeps it so on Windows, where a narrow
    // string would be read in the system's code page. Binary mode leaves \r\n as written, and the
    // old content is replaced as a whole. The folder must already exist.
    std::ofstream out(
        host().dataDirectory() / std::filesystem::path(std::u8string(
                                     reinterpret_cast<const char8_t*>(name.data()), name.size())),
        std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::optional<std::string> recordOf(std::string_view group, std::string_view key) const {
    // A missing file is read as an empty text, so it yields nothing, just like a missing section
    // or key.
    return iniValue(file(kRecordFile).value_or(""), group, key);
  }
  void expectFreshRecord(std::string_view group) const {
    EXPECT_EQ(recordOf(group, "机器人"), host().robotKey()) << group;
    // A missing record turns into an empty text, which holds no numbers, so it fails at the
    // assertion below instead of being compared.
    const std::optional<double> age = secondsFromNow(recordOf(group, "记录时间").value_or(""));
    ASSERT_TRUE(age.has_value()) << group;
    // The tolerance covers the fraction of a second that the text does not hold and the time
    // between the plugin's write and this read.
    EXPECT_LE(std::abs(*age), 2.0) << group;
  }

  // The calls since `from` that are neither log lines nor Bee's app-id queries.
  std::vector<HostCall> sends(size_t from = 0) const {
    // from is an index into the unfiltered list, log lines included, so a test takes
    // host().calls().size() as its mark before it acts.
    std::vector<HostCall> calls;
    const std::vector<HostCall> all = host().calls();
    for (size_t i = from; i < all.size(); ++i) {
      if (all[i].number() != kLogCall && all[i].number() != kBeeAppIdCall) {
        calls.push_back(all[i]);
      }
    }
    return calls;
  }
  std::vector<int> sentNumbers(size_t from = 0) const {
    std::vector<int> numbers;
    for (const HostCall& call : sends(from)) {
      numbers.push_back(call.number());
    }
    return numbers;
  }
  // The text of the last reply sent since `from`.
  std::string replyText(size_t from) const {
    // Later replies overwrite earlier ones, and no reply at all gives an empty text. Field 0 is
    // the call number, which puts the text at 3 behind the group at 2.
    std::string text;
    for (const HostCall& call : sends(from)) {
      if (call.number() == replyCall()) {
        text = call.field(3);
      }
    }
    return text;
  }

  std::string bindingFileFor(std::string_view number, std::string_view group) const {
    return "[" + std::string(HostProcess::kAppId) + "]\r\n" + std::string(number) + "=" +
           std::string(group) + "\r\n";
  }

  // REQUIRES: SetUp has begun.
  HostProcess& host() const { return *hostProcess_; }

  std::unique_ptr<HostProcess> hostProcess_;
};

INSTANTIATE_TEST_SUITE_P(BothHosts, EventsTest,
                         ::testing::Values(HostFlavour::kBee, HostFlavour::kCz), flavourName);

TEST_P(EventsTest, ClicksInAnUnboundGroupAddItEveryTimeAndRecord) {
  event("GROUPA", kClick);
  EXPECT_EQ(file(kPendingFile), "GROUPA/");
  expectFreshRecord("GROUPA");
  event("GROUPA", kClick);
  // The list is appended to without a check for duplicates, and each entry ends with a slash.
  EXPECT_EQ(file(kPendingFile), "GROUPA/GROUPA/");
  expectFreshRecord("GROUPA");
  EXPECT_TRUE(sends().empty());
}

TEST_P(EventsTest, ClickInABoundGroupLeavesTheListOrTakesItsEntriesOut) {
  writeFile(kBindingFile, bindingFileFor("5", "GROUPA"));
  writeFile(kPendingFile, "GROUPA/GROUPB/GROUPA/");
  event("GROUPA", kClick);
  // Both GROUPA entries go, not just the first, and GROUPB keeps its place.
  EXPECT_EQ(file(kPendingFile), "GROUPB/");
  expectFreshRecord("GROUPA");

  // The file is replaced while the plugin is loaded, so this click passes only if the bindings are
  // read again. GROUPC has no entry to take out, and the list must stay as it was.
  writeFile(kBindingFile, bindingFileFor("6", "GROUPC"));
  event("GROUPC", kClick);
  EXPECT_EQ(file(kPendingFile), "GROUPB/");
  expectFreshRecord("GROUPC");
}

TEST_P(EventsTest, ClickWithoutAGroupChangesNoFile) {
  writeFile(kPendingFile, "GROUPB/");
  // Paths and contents of the whole folder are compared, so a new file is noticed as well as a
  // changed one.
  std::vector<std::pair<std::filesystem::path, std::string>> before;
  for (const auto& entry : std::filesystem::directory_iterator(host().dataDirectory())) {
    std::ifstream in(entry.path(), std::ios::binary);
    before.emplace_back(entry.path(), std::string(std::istreambuf_iterator<char>(in), {}));
  }
  // A null group and an empty one must be treated alike.
  event(std::nullopt, kClick);
  event("", kClick);
  std::vector<std::pair<std::filesystem::path, std::string>> after;
  for (const auto& entry : std::filesystem::directory_iterator(host().dataDirectory())) {
    std::ifstream in(entry.path(), std::ios::binary);
    after.emplace_back(entry.path(), std::string(std::istreambuf_iterator<char>(in), {}));
  }
  EXPECT_EQ(after, before);
}

TEST_P(EventsTest, BotAddedSendsTheButtonWithoutFollowUp) {
  writeFile(kConfigFile, "[" + std::string(HostProcess::kAppId) + "]\r\n按钮ID=btn-7\r\n");
  // The bind test gets a reply of the same shape and sees a follow-up call; here the single call
  // shows that the arrival sends none.
  host().setReply(buttonCall(), std::string("ROBOT1.0 button"));
  event("GROUPA", kBotAdded);
  const std::vector<HostCall> calls = sends();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].number(), buttonCall());
  EXPECT_EQ(calls[0].field(2), "GROUPA");
  EXPECT_EQ(calls[0].field(3), "btn-7");
  // The hosts differ here: on cz the arrival opens a reply-window record, on Bee it leaves no
  // record file.
  if (onCz()) {
    expectFreshRecord("GROUPA");
  } else {
    EXPECT_FALSE(file(kRecordFile).has_value());
  }
  EXPECT_FALSE(file(kPendingFile).has_value());
}

TEST_P(EventsTest, LowerCaseAndOtherKindsDoNothing) {
  writeFile(kConfigFile, "[" + std::string(HostProcess::kAppId) + "]\r\n按钮ID=btn-7\r\n");
  // The first two are the handled kinds in lower case, so this also pins that the comparison
  // respects case.
  for (std::string_view kind :
       {"interaction_create", "group_add_robot", "FRIEND_ADD", "FRIEND_DEL", "GROUP_MSG_RECEIVE"}) {
    event("GROUPA", kind);
  }
  EXPECT_TRUE(sends().empty());
  EXPECT_FALSE(file(kPendingFile).has_value());
  EXPECT_FALSE(file(kRecordFile).has_value());
}

TEST_P(EventsTest, BindCommandBindsSendsTheButtonAndFollowsItUp) {
  writeFile(kConfigFile, "[" + std::string(HostProcess::kAppId) + "]\r\n按钮ID=btn-7\r\n");
  host().setReply(buttonCall(), std::string("ROBOT1.0 button 55"));
  message("GROUPA", "记录123");
  // The digits behind the command word become the key under the application id, and the group
  // becomes its value.
  EXPECT_EQ(iniValue(file(kBindingFile).value_or(""), HostProcess::kAppId, "123"), "GROUPA");
  expectFreshRecord("GROUPA");
  const std::vector<HostCall> calls = sends();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].number(), buttonCall());
  EXPECT_EQ(calls[0].field(3), "btn-7");
  EXPECT_EQ(calls[1].number(), followUpCall());
  EXPECT_EQ(calls[1].field(2), "GROUPA");
  // The follow-up carries the button call's reply whole, not a part picked out of it.
  EXPECT_EQ(calls[1].field(3), "ROBOT1.0 button 55");
}

TEST_P(EventsTest, ClearCommandEmptiesTheRecordThenSendsTheButton) {
  writeFile(kConfigFile, "[" + std::string(HostProcess::kAppId) + "]\r\n按钮ID=btn-7\r\n");
  event("GROUPA", kClick);
  expectFreshRecord("GROUPA");
  const size_t from = host().calls().size();
  message("GROUPA", "刷新无限");
  // The keys remain with empty values. A removed record would give nothing and fail here, as would
  // a fresh record left by the command message itself.
  EXPECT_EQ(recordOf("GROUPA", "机器人"), "");
  EXPECT_EQ(recordOf("GROUPA", "记录时间"), "");
  EXPECT_EQ(sentNumbers(from), (std::vector<int>{buttonCall(), followUpCall()}));
}

TEST_P(EventsTest, SwitchesTurnRecordingOffAndOn) {
  message("GROUPA", "开启不接收AT");
  EXPECT_EQ(replyText(0), "开启成功！");
  EXPECT_EQ(iniValue(file(kConfigFile).value_or(""), HostProcess::kAppId, "不接at"), "1");
  // Another group is used, so this shows that the switch holds for the whole application and not
  // for one group.
  message("GROUPB", "hello");
  EXPECT_FALSE(recordOf("GROUPB", "机器人").has_value());

  const size_t from = host().calls().size();
  message("GROUPB", "关闭不接收AT");
  EXPECT_EQ(replyText(from), "关闭成功！");
  // The message that switches recording back on is itself not recorded; the next one is.
  EXPECT_FALSE(recordOf("GROUPB", "机器人").has_value());
  message("GROUPB", "hello");
  expectFreshRecord("GROUPB");
}

TEST_P(EventsTest, NearCommandsAreNoCommands) {
  writeFile(kConfigFile, "[" + std::string(HostProcess::kAppId) + "]\r\n按钮ID=btn-7\r\n");
  // One text has a blank behind the command and the other a letter before it, so neither a prefix
  // nor a suffix match would pass. Both still count as ordinary messages and leave a record.
  message("GROUPA", "后端状态 ");
  message("GROUPA", "x刷新无限");
  EXPECT_TRUE(sends().empty());
  expectFreshRecord("GROUPA");
}

std::string expectedReport(bool running, bool cz) {
  const char* state = running ? "正常" : "异常";
  // The text must match the plugin's byte for byte, name and version included. When not running,
  // the connection reads 已断开 while the heartbeat and the thread pool read 异常.
  std::string report = std::string("后端AppID：") + std::string(HostProcess::kAppId) +
                       "\r\n插件名称：Qd·Vantor·后端\r\n插件版本：4.8.3\r\n连接状态：" +
                       (running ? "正常" : "已断开") + "\r\n心跳状态：" + state +
                       "\r\n线程池状态：" + state;
  return cz ? report + "\r\n框架运行：3天4小时" : report;
}

TEST_P(EventsTest, StatusReportBeforeEnable) {
  message("GROUPA", "后端状态");
  EXPECT_EQ(replyText(0), expectedReport(false, onCz()));
  // On cz the run time is asked for with call 30 before the reply goes out with call 2; Bee's
  // report has no such line and needs one call.
  EXPECT_EQ(sentNumbers(), onCz() ? (std::vector<int>{30, 2}) : (std::vector<int>{34}));
}

// The plugin enabled, its heartbeat connected to the relay through the share note.
class RunningEventsTest : public EventsTest {
 protected:
  HostProcess::Options hostOptions() const override {
    // The environment is handed over when the host process starts, so it has to be ready before
    // the base SetUp runs.
    return HostProcess::Options{authority_.hostEnvironment()};
  }

  void SetUp() override {
    ASSERT_TRUE(note_.ready());
    ASSERT_TRUE(authority_.installed());
    // The note must hold the relay's address before the plugin is enabled, because the heartbeat
    // finds the relay through it.
    note_.setAddress(relay_.address());
    EventsTest::SetUp();
    // Written after the base SetUp, since the data folder belongs to the host process started
    // there, and before enable, which needs the note's host and key.
    writeFile(kConfigFile, "[ShareNote]\r\nHost=" + note_.host() + "\r\nKey=abcd1234\r\n");
    ASSERT_TRUE(host().enable().ok);
    // Waits until the relay has seen the connection, so that a test does not ask for the status
    // too early.
    ASSERT_TRUE(relay_.waitForHandshakes(1));
  }
  void TearDown() override {
    // The pointer is still null when SetUp stopped at one of its first assertions. Disabling here
    // matters because this class's members, relay and note included, are destroyed before the
    // base's host process.
    if (hostProcess_) {
      host().disable();
    }
  }

  RelayServer relay_;
  ShareNoteService note_;
  // Built from note_, so it has to stay declared after it.
  testing::TrustedAuthority authority_{note_.front()};
};

INSTANTIATE_TEST_SUITE_P(BothHosts, RunningEventsTest,
                         ::testing::Values(HostFlavour::kBee, HostFlavour::kCz), flavourName);

TEST_P(RunningEventsTest, StatusReportWhileRunning) {
  const size_t from = host().calls().size();
  message("GROUPA", "后端状态");
  EXPECT_EQ(replyText(from), expectedReport(true, onCz()));
}

}  // namespace
}  // namespace vantor::e2e
