// The data files on a bot's busy path: recording one interaction in its
// reply-window file (both keys in one write) against the same record as two
// separate INI writes, the freshness check's two reads against libinih
// parsing the file once for both, and the pending list's add and remove
// against a plain read and rewrite of the same file. Reply-window files hold
// 10, 1,000 and 10,000 sections with ~400-byte robot keys; the pending list
// 10, 1,000 and 10,000 entries. Each pair is timed in one loop, so that the
// "ratio" counter compares like with like.
#include <benchmark/benchmark.h>
#include <ini.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_directory.h"
#include "core/pending_group_list.h"
#include "core/record_time.h"
#include "core/reply_window_record.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/number_text.h"

namespace {

using vantor::core::PendingGroupList;
using vantor::core::PendingListLock;
using vantor::core::ReplyWindowRecord;
using vantor::platform::CalendarTime;
using vantor::platform::formatInteger;

constexpr const char* kRobotKey = "机器人";
constexpr const char* kRecordTimeKey = "记录时间";
constexpr CalendarTime kNow{2025, 6, 8, 10, 5, 3, 0};

double seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A 32-character openid, as the hosts give them.
std::string openidOf(int index) {
  std::string id = formatInteger(index);
  return std::string(32 - id.size(), 'A').append(id);
}

std::string robotKeyOf(int index) {
  std::string key = "{\"api\":\"1234567\",\"seq\":" + formatInteger(index) + ",\"msg_id\":\"";
  return key.append(400 - key.size() - 2, 'm').append("\"}");
}

BenchDirectory& benchDirectory() {
  static BenchDirectory directory;
  return directory;
}

std::string replyWindowText(int sections) {
  const std::string time = vantor::core::formatRecordTime(kNow);
  std::string text;
  for (int i = 0; i < sections; ++i) {
    text.append("[").append(openidOf(i)).append("]\r\n");
    text.append(kRobotKey).append("=").append(robotKeyOf(i)).append("\r\n");
    text.append(kRecordTimeKey).append("=").append(time).append("\r\n");
  }
  return text;
}

// Two copies of one reply-window file: the bot "1<sections>" recorded through
// ReplyWindowRecord, and the same bytes for the two-write peer.
struct ReplyWindowFiles {
  explicit ReplyWindowFiles(int sections)
      : appId("1" + formatInteger(sections)),
        recordPath(benchDirectory().put(appId + ".txt", replyWindowText(sections))),
        peerPath(benchDirectory().put(appId + "-peer.txt", replyWindowText(sections))) {}
  std::string appId;
  std::string recordPath;
  std::string peerPath;
};

const ReplyWindowFiles& filesOf(int sections) {
  static ReplyWindowFiles small(10), medium(1000), large(10000);
  return sections <= 10 ? small : sections <= 1000 ? medium : large;
}

// The group in the middle of the file, so that a write keeps bytes on both
// sides of the entry.
void BM_RecordAgainstTwoWrites(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const ReplyWindowFiles& files = filesOf(sections);
  const ReplyWindowRecord record(benchDirectory().directory(), files.appId);
  const vantor::platform::IniFile peer(files.peerPath);
  const std::string group = openidOf(sections / 2);
  const std::string timeText = vantor::core::formatRecordTime(kNow);
  std::string robotKey = robotKeyOf(sections / 2);
  double ours = 0;
  double twoWrites = 0;
  for (auto _ : state) {
    robotKey[robotKey.size() - 3] ^= 1;
    const double start = seconds();
    benchmark::DoNotOptimize(record.record(group, robotKey, kNow));
    const double middle = seconds();
    benchmark::DoNotOptimize(peer.write(group, kRobotKey, robotKey));
    benchmark::DoNotOptimize(peer.write(group, kRecordTimeKey, timeText));
    ours += middle - start;
    twoWrites += seconds() - middle;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["record_us"] = ours / runs * 1e6;
  state.counters["two_writes_us"] = twoWrites / runs * 1e6;
  state.counters["ratio"] = twoWrites > 0 ? ours / twoWrites : 0;
}

struct InihRecord {
  const char* section;
  std::string robot;
  std::string time;
};

int inihHandler(void* user, const char* section, const char* name, const char* value) {
  auto* lookup = static_cast<InihRecord*>(user);
  if (std::strcmp(section, lookup->section) == 0) {
    if (std::strcmp(name, kRobotKey) == 0) {
      lookup->robot = value;
    } else if (std::strcmp(name, kRecordTimeKey) == 0) {
      lookup->time = value;
    }
  }
  return 1;
}

// The freshness inputs of the last group (the lookups walk the whole file, as
// inih's parse does), and the time read back.
void BM_FreshnessAgainstInih(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const ReplyWindowFiles& files = filesOf(sections);
  const ReplyWindowRecord record(benchDirectory().directory(), files.appId);
  const std::string group = openidOf(sections - 1);
  double ours = 0;
  double inih = 0;
  for (auto _ : state) {
    const double start = seconds();
    const std::string robot = record.robot(group);
    const CalendarTime time = vantor::core::parseRecordTime(record.recordTimeText(group));
    benchmark::DoNotOptimize(robot.empty() || time.year == 0);
    const double middle = seconds();
    InihRecord lookup{group.c_str(), {}, {}};
    ini_parse(files.peerPath.c_str(), inihHandler, &lookup);
    const CalendarTime peerTime = vantor::core::parseRecordTime(lookup.time);
    benchmark::DoNotOptimize(lookup.robot.empty() || peerTime.year == 0);
    ours += middle - start;
    inih += seconds() - middle;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["check_us"] = ours / runs * 1e6;
  state.counters["inih_us"] = inih / runs * 1e6;
  state.counters["ratio"] = inih > 0 ? ours / inih : 0;
}

std::string pendingText(int entries) {
  std::string text;
  for (int i = 0; i < entries; ++i) {
    text.append(openidOf(i)).append("/");
  }
  return text;
}

// One add of a new group and its remove, which leaves the list as it was,
// against the same number of plain reads and rewrites of a file of that size.
void BM_PendingAddRemoveAgainstRewrite(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  BenchDirectory directory;
  directory.put("待记录.txt", pendingText(entries));
  const std::string peerPath = directory.put("peer.txt", pendingText(entries));
  const PendingGroupList list(directory.directory());
  const std::string newcomer = openidOf(entries + 1);
  const PendingListLock lock;
  double add = 0;
  double remove = 0;
  double rewrite = 0;
  for (auto _ : state) {
    const double start = seconds();
    list.add(lock, newcomer);
    const double added = seconds();
    list.remove(lock, newcomer);
    const double removed = seconds();
    for (int i = 0; i < 2; ++i) {
      std::string bytes = vantor::platform::readFileBytes(peerPath);
      benchCheck(vantor::platform::replaceFileBytes(peerPath, bytes), "replace the peer's file");
    }
    add += added - start;
    remove += removed - added;
    rewrite += seconds() - removed;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["add_us"] = add / runs * 1e6;
  state.counters["remove_us"] = remove / runs * 1e6;
  state.counters["rewrite_us"] = rewrite / runs / 2 * 1e6;
  state.counters["add_ratio"] = rewrite > 0 ? add / (rewrite / 2) : 0;
  state.counters["remove_ratio"] = rewrite > 0 ? remove / (rewrite / 2) : 0;
}

BENCHMARK(BM_RecordAgainstTwoWrites)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreshnessAgainstInih)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PendingAddRemoveAgainstRewrite)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
