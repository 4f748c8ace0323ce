/*
 * Feeds event kinds to handleHostEvent for both host kinds and checks what each leaves behind: the
 * text of the pending list, the robot key and time recorded for the group, and the calls sent to
 * the host. The cases write bindings, a button id or a list into the fixture's folder, call the
 * handler and read the files straight back, so its effects must be complete when it returns. A
 * click in an unbound group adds the group to the list, while a click in a bound one takes it off.
 * The last case swaps the core clock for one of its own and must restore the fixture's clock
 * afterwards.
 */
#include "core/host_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/data_directory.h"
#include "core/pending_group_list.h"
#include "core/plugin_config.h"
#include "core/record_time.h"
#include "core/reply_window_record.h"
#include "event_test_fixture.h"
#include "platform/ini_file.h"
#include "support/wait_for.h"

namespace vantor::core::testing {
namespace {

using host::HostKind;

constexpr std::string_view kClick = "INTERACTION_CREATE";
constexpr std::string_view kBotAdded = "GROUP_ADD_ROBOT";

class HostEventTest : public EventFixture {
 protected:
  ReplyWindowRecord record() const { return ReplyWindowRecord(directory_, kAppId); }
  std::string pending() const { return fileText(kPendingGroupListFileName); }
  // A group counts as bound once its openid is stored as a value in the application's section. The
  // number is only the key, so cases may pick different ones.
  void bindGroup(std::string_view number, std::string_view openid) const {
    EXPECT_TRUE(platform::IniFile(path(kGroupBindingFileName)).write(kAppId, number, openid));
  }
  // The expected time is read from clock_ after the event, so this holds only while clock_ is the
  // core clock and stands where it stood during the event. The concurrent case therefore compares
  // times itself.
  void expectRecorded(std::string_view group, std::string_view key) const {
    EXPECT_EQ(record().robot(group), key) << group;
    EXPECT_EQ(record().recordTimeText(group), formatRecordTime(clock_.now())) << group;
  }
};

INSTANTIATE_TEST_SUITE_P(BothHosts, HostEventTest, ::testing::Values(HostKind::kBee, HostKind::kCz),
                         hostName);

// An unbound click puts the group in front even if it is listed already, so "G1/G2/" becomes
// "G1/G1/G2/". A bound click drops each equal entry, so "G1/G2/G1/G1/" becomes "G2/", while G10 is
// not mistaken for G1. The record is written either way.
TEST_P(HostEventTest, ClickKeepsThePendingListAndRecords) {
  const struct {
    const char* name;
    bool bound;
    std::string listBefore;
    std::string listAfter;
  } cases[] = {
      {"unbound, new", false, "", "G1/"},
      {"unbound, added on every click", false, "G1/G2/", "G1/G1/G2/"},
      {"bound and pending: every entry goes", true, "G1/G2/G1/G1/", "G2/"},
      {"bound, not pending: unchanged", true, "G2/G10/", "G2/G10/"},
      {"bound, only entry", true, "G1/", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Bindings outlast one pass of the loop, so without this an unbound case placed after a bound
    // one would find G1 bound.
    platform::removeFile(path(kGroupBindingFileName));
    if (c.bound) {
      bindGroup("123", "G1");
    }
    writeFile(kPendingGroupListFileName, c.listBefore);
    // A key per case ties the record to this click; with one shared key, a record left by the
    // previous pass would satisfy the check.
    const std::string key = robotKey(c.name);
    EXPECT_EQ(handleHostEvent(GetParam(), key, "G1", kClick), 0);
    EXPECT_EQ(pending(), c.listAfter);
    expectRecorded("G1", key);
    EXPECT_EQ(host::hostContext().currentRobotKey(), key);
  }
  EXPECT_EQ(sends().size(), 0u);
}

// Taking a group off a list that does not exist must not leave an empty file behind.
TEST_P(HostEventTest, ClickWithoutPendingFileInBoundGroupCreatesNone) {
  bindGroup("1", "G1");
  handleHostEvent(GetParam(), robotKey(), "G1", kClick);
  EXPECT_FALSE(platform::fileExists(path(kPendingGroupListFileName)));
  expectRecorded("G1", robotKey());
}

TEST_P(HostEventTest, ClickWithoutGroupChangesNoFile) {
  bindGroup("1", "G1");
  writeFile(kPendingGroupListFileName, "G1/G2/");
  // Counted after the setup files are written, so a changed count can only come from the event.
  // The two text checks cover changes inside the existing files, which the count would miss.
  const size_t entries = scratch_.entryCount();
  const std::string bindings = fileText(kGroupBindingFileName);
  handleHostEvent(GetParam(), robotKey(), "", kClick);
  EXPECT_EQ(pending(), "G1/G2/");
  EXPECT_EQ(fileText(kGroupBindingFileName), bindings);
  EXPECT_EQ(scratch_.entryCount(), entries);
}

TEST_P(HostEventTest, BotAddedSendsTheButtonWithoutFollowUp) {
  ASSERT_TRUE(PluginConfig(directory_).writeButtonId(kAppId, "btn-7"));
  // The button call is text among the recorded sends but a number for the reply table, hence the
  // conversion.
  host_.setReply(std::stoi(buttonCall()), std::string("button reply"));
  writeFile(kPendingGroupListFileName, "G2/");
  const std::string key = robotKey();
  EXPECT_EQ(handleHostEvent(GetParam(), key, "G1", kBotAdded), 0);

  const auto calls = sends();
  // Must stop the case on failure, because the lines below index the first send.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][0], buttonCall());
  EXPECT_EQ(calls[0][2], "G1");
  EXPECT_EQ(calls[0][3], "btn-7");
  // G1 is unbound here, yet it is not listed: unlike a click, the bot's arrival leaves the list
  // alone on both hosts.
  EXPECT_EQ(pending(), "G2/");
  // Only the cz host takes the bot's arrival as an interaction.
  if (onCz()) {
    expectRecorded("G1", key);
  } else {
    EXPECT_EQ(record().robot("G1"), "");
    EXPECT_FALSE(platform::fileExists(path(std::string(kAppId) + ".txt")));
  }
}

// The cz record does not depend on the button: without an id nothing is sent, but the robot key is
// still recorded.
TEST_P(HostEventTest, BotAddedWithoutButtonIdSendsNothing) {
  const std::string key = robotKey();
  handleHostEvent(GetParam(), key, "G1", kBotAdded);
  EXPECT_EQ(sends().size(), 0u);
  EXPECT_EQ(record().robot("G1"), onCz() ? key : "");
}

// The near misses differ from the two handled kinds only in case or by one blank, so the match has
// to be exact. The button id and the list are there to expose a wrong match: an arrival would send
// btn-7, and a click would turn "G2/" into "G1/G2/".
TEST_P(HostEventTest, OtherKindsDoNothing) {
  ASSERT_TRUE(PluginConfig(directory_).writeButtonId(kAppId, "btn-7"));
  writeFile(kPendingGroupListFileName, "G2/");
  const size_t entries = scratch_.entryCount();
  for (std::string_view kind :
       {"FRIEND_ADD", "FRIEND_DEL", "GROUP_DEL_ROBOT", "GROUP_MSG_RECEIVE", "GROUP_MSG_REJECT",
        "C2C_MSG_RECEIVE", "C2C_MSG_REJECT", "interaction_create", "group_add_robot",
        "INTERACTION_CREATE ", " GROUP_ADD_ROBOT", ""}) {
    EXPECT_EQ(handleHostEvent(GetParam(), robotKey(), "G1", kind), 0) << kind;
  }
  EXPECT_EQ(sends().size(), 0u);
  EXPECT_EQ(pending(), "G2/");
  EXPECT_EQ(scratch_.entryCount(), entries);
}

// The list upkeep is the same on both hosts, and the lock's bounded wait
// takes 15 s, so one host is enough.
class HeldListTest : public HostEventTest {};
INSTANTIATE_TEST_SUITE_P(OneHost, HeldListTest, ::testing::Values(HostKind::kCz), hostName);

// Losing the list lock costs only the list entry; the robot key and time are still recorded. The
// click must start after the holder has the lock, which the holding flag reports.
TEST_P(HeldListTest, ClickWhileTheListIsHeldElsewhereStillRecords) {
  writeFile(kPendingGroupListFileName, "G2/");
  std::atomic<bool> holding{false};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    // Held until the lambda returns, which is after release is set or the 60 s have passed.
    const PendingListLock lock;
    holding = lock.held();
    // However long the other side's lock tries take on a loaded machine.
    EXPECT_TRUE(vantor::testing::waitFor([&] { return release.load(); }, std::chrono::seconds(60)));
  });
  EXPECT_TRUE(vantor::testing::waitFor([&] { return holding.load(); }))
      << "the list lock was not taken";
  // Waits out the lock's bounded wait, then leaves the list alone.
  handleHostEvent(GetParam(), robotKey(), "G1", kClick);
  // Must come before the join, or the join would sit out the holder's 60 s and the holder's own
  // check would fail.
  release = true;
  holder.join();
  EXPECT_EQ(pending(), "G2/");
  expectRecorded("G1", robotKey());
}

// Each thread's clicks carry its own key and, through the clock, its own
// minute, so a record whose two keys come from two clicks shows. A clock of
// its own: only here does the time depend on the thread that asks.
class ThreadMinuteClock final : public CoreClock {
 public:
  // Works only because the time is asked for on the clicking thread, whose minute it returns.
  platform::CalendarTime localNow() override {
    return platform::CalendarTime{2025, 6, 8, 10, minuteOfThread, 3, 0};
  }
  void pause(int64_t) override {}
  static thread_local int minuteOfThread;
};
// Each thread starts with its own 0, and the workers set 1 to 8, so minute 0 in a record would
// point to a thread that never set one.
thread_local int ThreadMinuteClock::minuteOfThread = 0;

// Eight threads make 320 clicks on 100 groups. The steps of 7 give one thread 40 different groups,
// while threads still meet: group 7 is reached by t=0, i=1 and by t=3, i=24 (39 + 168 = 207).
// Together they reach all 100 groups, so each bound entry listed at the start has to go; with
// fewer clicks some could remain and the comparison would fail.
TEST_P(HostEventTest, ConcurrentClicksLoseNoEntryAndTearNoRecord) {
  constexpr int kThreads = 8;
  constexpr int kGroups = 100;
  constexpr int kClicksPerThread = 40;
  // The trailing x keeps one id from being the start of another: G1 begins G10, but G1x does not
  // begin G10x.
  auto group = [](int index) { return "G" + std::to_string(index) + "x"; };
  // Every tenth group is bound and pending at the start.
  std::string listBefore;
  for (int g = 0; g < kGroups; g += 10) {
    bindGroup(std::to_string(g), group(g));
    listBefore += group(g) + "/";
  }
  writeFile(kPendingGroupListFileName, listBefore);
  ThreadMinuteClock clock;
  // The core now points at a local object, so the old clock goes back only after all workers are
  // joined and before this one ends.
  setCoreClock(&clock);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      ThreadMinuteClock::minuteOfThread = t + 1;
      const std::string key = robotKey("thread" + std::to_string(t + 1));
      for (int i = 0; i < kClicksPerThread; ++i) {
        handleHostEvent(GetParam(), key, group((t * 13 + i * 7) % kGroups), kClick);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  setCoreClock(&clock_);

  std::map<std::string, int> expected;
  std::set<int> clicked;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kClicksPerThread; ++i) {
      const int g = (t * 13 + i * 7) % kGroups;
      clicked.insert(g);
      // Each click in an unbound group adds one entry, so its count equals its clicks. Multiples
      // of ten are bound and must be missing from the list altogether.
      if (g % 10 != 0) {
        ++expected[group(g)];
      }
    }
  }
  std::map<std::string, int> found;
  const std::string list = pending();
  // Counts the pieces ended by a slash: "G7x/G7x/" gives G7x a count of 2. Text after the last
  // slash would be ignored.
  for (size_t at = 0, end; (end = list.find('/', at)) != std::string::npos; at = end + 1) {
    ++found[list.substr(at, end - at)];
  }
  EXPECT_EQ(found, expected);
  for (int g : clicked) {
    const std::string robot = record().robot(group(g));
    const std::string time = record().recordTimeText(group(g));
    // Stays false if the key belongs to none of the threads. Any thread may have written last, but
    // thread 3's key needs minute 3; with minute 5 the record would mix two clicks.
    bool matched = false;
    for (int t = 1; t <= kThreads; ++t) {
      if (robot == robotKey("thread" + std::to_string(t))) {
        matched = time == formatRecordTime({2025, 6, 8, 10, t, 3, 0});
      }
    }
    EXPECT_TRUE(matched) << group(g) << ": " << robot << " at " << time;
  }
}

}  // namespace
}  // namespace vantor::core::testing
