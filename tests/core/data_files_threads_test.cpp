// Data files shared by many threads: what the host threads and the pool
// workers do at once. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/pending_group_list.h"
#include "core/record_time.h"
#include "core/reply_window_record.h"
#include "platform/ini_file.h"
#include "platform/ini_text.h"
#include "platform/number_text.h"
#include "support/files_scratch.h"

namespace vantor::core {
namespace {

using platform::CalendarTime;
using platform::formatInteger;

constexpr int kThreads = 8;

// Each recording writes a key that names the time written with it, so a
// reader can tell a pair of one interaction from a mixed one.
std::string robotKeyOf(int thread, int round) {
  std::string key = "{\"thread\":" + formatInteger(thread) + ",\"round\":" + formatInteger(round);
  // The padding makes each stored value long, which gives a torn read more room to show.
  key.append(",\"pad\":\"").append(360, 'p').append("\"}");
  return key;
}

// Gives each (thread, round) pair its own time: month and second tell threads apart, and the
// minute equals the round while rounds stay below 60. Thread 2, round 30 becomes month 3, day 3,
// 06:30:03. More than 12 threads would run past the last month.
CalendarTime timeOf(int thread, int round) {
  return CalendarTime{2025, 1 + thread, 1 + round % 28, round % 24, round % 60, 1 + thread, 0};
}

TEST(DataFilesThreadsTest, RecordsAreNeverTorn) {
  testing::ScratchDirectory scratch;
  const std::string directory = scratch.path() + "\\";
  const ReplyWindowRecord record(directory, "102000001");
  constexpr int kRounds = 40;
  const std::string group = "GROUP_A";

  // Filled before a thread starts and only searched while they run, so it needs no lock. The one
  // use of operator[] after that comes once all threads are joined.
  std::map<std::string, std::string> timeOfKey;
  for (int thread = 0; thread < kThreads; ++thread) {
    for (int round = 0; round < kRounds; ++round) {
      timeOfKey[robotKeyOf(thread, round)] = formatRecordTime(timeOf(thread, round));
    }
  }
  std::set<std::string> times;
  for (const auto& [key, time] : timeOfKey) {
    times.insert(time);
  }

  std::atomic<int> writersLeft{kThreads};
  std::atomic<int> failures{0};
  std::atomic<int> pairsSeen{0};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      for (int round = 0; round < kRounds; ++round) {
        if (!record.record(group, robotKeyOf(thread, round), timeOf(thread, round))) {
          ++failures;
        }
      }
      // Counted down after the thread's last write, whether or not its writes succeeded, so a
      // failed write can't leave the readers looping.
      --writersLeft;
    });
  }
  const platform::IniFile file(scratch.join("102000001.txt"));
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&] {
      // The body runs before the condition is tested, so even a reader that starts after the last
      // writer has finished looks at the file once.
      do {
        // The two reads of a freshness check: each a whole value.
        const std::string robot = record.robot(group);
        const std::string time = record.recordTimeText(group);
        // A write may fall between the two reads, so they are not compared with each other; each
        // only has to be a value that some writer wrote. Empty is accepted because nothing may
        // have been recorded yet.
        if ((!robot.empty() && timeOfKey.count(robot) == 0) ||
            (!time.empty() && times.count(time) == 0)) {
          ++failures;
        }
        // One look at the file: both keys of one interaction.
        const std::string text = file.readText();
        const auto robotInFile = platform::ini::findValue(text, group, "机器人");
        const auto timeInFile = platform::ini::findValue(text, group, "记录时间");
        // Both keys missing means no record yet, which is neither a failure nor a pair seen. One
        // key without the other is a half-written record.
        if (robotInFile.has_value() != timeInFile.has_value()) {
          ++failures;
        } else if (robotInFile) {
          const auto expected = timeOfKey.find(*robotInFile);
          if (expected == timeOfKey.end() || expected->second != *timeInFile) {
            ++failures;
          }
          ++pairsSeen;
        }
      } while (writersLeft.load() > 0);
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(pairsSeen.load(), 0);
  // Which write came last depends on scheduling, so the final time is looked up through whichever
  // key is left in the file.
  const std::string last = record.robot(group);
  ASSERT_EQ(timeOfKey.count(last), 1u);
  EXPECT_EQ(record.recordTimeText(group), timeOfKey[last]);
}

TEST(DataFilesThreadsTest, PendingListTransactionsLoseNoEntry) {
  testing::ScratchDirectory scratch;
  const PendingGroupList list(scratch.path() + "\\");
  constexpr int kPerThread = 25;
  auto openidOf = [](int thread, int n) {
    return "G" + formatInteger(thread) + "_" + formatInteger(n);
  };

  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      for (int n = 0; n < kPerThread; ++n) {
        // One lock spans the check and the add, so no other thread's edit can come between them.
        // It is released at the end of each round, which lets the threads interleave.
        const PendingListLock lock;
        ASSERT_TRUE(lock.held());
        // A host event's edit: add when not pending yet.
        if (!list.isPending(lock, openidOf(thread, n))) {
          list.add(lock, openidOf(thread, n));
        }
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  {
    // The enclosing block ends this lock before the next threads start; otherwise the main thread
    // would still hold it while waiting to join them.
    const PendingListLock lock;
    for (int thread = 0; thread < kThreads; ++thread) {
      for (int n = 0; n < kPerThread; ++n) {
        EXPECT_TRUE(list.isPending(lock, openidOf(thread, n))) << openidOf(thread, n);
      }
    }
  }

  // Binding's take-then-remove: every entry is taken by exactly one thread.
  std::vector<std::vector<std::string>> taken(kThreads);
  threads.clear();
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      while (true) {
        // Held from reading the newest entry until it is removed; if it were released in between,
        // two threads could take the same entry.
        const PendingListLock lock;
        ASSERT_TRUE(lock.held());
        const std::string newest = list.newest(lock);
        if (newest.empty()) {
          return;
        }
        taken[thread].push_back(newest);
        list.remove(lock, newest);
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  std::vector<std::string> all;
  for (const auto& one : taken) {
    all.insert(all.end(), one.begin(), one.end());
  }
  // The order of taking varies from run to run, so both lists are sorted. Comparing them whole
  // catches a lost entry as well as one taken twice among the 200.
  std::sort(all.begin(), all.end());
  std::vector<std::string> expected;
  for (int thread = 0; thread < kThreads; ++thread) {
    for (int n = 0; n < kPerThread; ++n) {
      expected.push_back(openidOf(thread, n));
    }
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
  const PendingListLock lock;
  EXPECT_TRUE(list.isEmpty(lock));
}

}  // namespace
}  // namespace vantor::core
