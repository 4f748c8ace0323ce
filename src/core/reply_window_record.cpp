/*
 * Keeps one ini file per application id, with a section per group openid that holds the robot key
 * and the time of its record. The constructor fixes the path, and the methods read or write the
 * file at each call. They check usable() first and otherwise return false or an empty string.
 */
#include "core/reply_window_record.h"

#include <array>
#include <string>

#include "core/data_directory.h"
#include "core/record_time.h"
#include "platform/ini_file.h"

namespace vantor::core {
namespace {

constexpr std::string_view kRobotKey = "机器人";
constexpr std::string_view kRecordTimeKey = "记录时间";

std::string recordPath(std::string_view dataDirectory, std::string_view appId) {
  // The id becomes part of a file name, so one that fails the check yields an empty path.
  if (!isSafeDataFileName(appId)) {
    return {};
  }
  std::string name(appId);
  name.append(kReplyWindowRecordExtension);
  return dataFilePath(dataDirectory, name);
}

}  // namespace

ReplyWindowRecord::ReplyWindowRecord(std::string_view dataDirectory, std::string_view appId)
    : path_(recordPath(dataDirectory, appId)) {}

bool ReplyWindowRecord::record(std::string_view groupOpenid, std::string_view robotKey,
                               const platform::CalendarTime& now) const {
  if (!usable()) {
    return false;
  }
  const std::string timeText = formatRecordTime(now);
  const std::array<platform::ini::Entry, 2> entries = {
      platform::ini::Entry{kRobotKey, robotKey}, platform::ini::Entry{kRecordTimeKey, timeText}};
  return platform::IniFile(path_).writeEntries(groupOpenid, entries);
}

bool ReplyWindowRecord::clear(std::string_view groupOpenid) const {
  if (!usable()) {
    return false;
  }
  // Empty values are enough to end the window, since the freshness check treats an empty robot as
  // stale.
  const std::array<platform::ini::Entry, 2> entries = {platform::ini::Entry{kRobotKey, {}},
                                                       platform::ini::Entry{kRecordTimeKey, {}}};
  return platform::IniFile(path_).writeEntries(groupOpenid, entries);
}

std::string ReplyWindowRecord::robot(std::string_view groupOpenid) const {
  if (!usable()) {
    return {};
  }
  // An unusable record and a cleared one both read as empty, so a caller cannot tell them apart.
  return platform::IniFile(path_).read(groupOpenid, kRobotKey);
}

std::string ReplyWindowRecord::recordTimeText(std::string_view groupOpenid) const {
  if (!usable()) {
    return {};
  }
  return platform::IniFile(path_).read(groupOpenid, kRecordTimeKey);
}

}  // namespace vantor::core
