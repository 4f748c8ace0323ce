// ReplyWindowRecord: the bot's file appid + ".txt", holding per group openid
// the latest interaction: "机器人" (its RobotKey) and "记录时间" (when).
//
// A record is written as one INI write of both keys, "机器人" first, so no
// reader sees the key of one interaction with the time of another that this
// process wrote. An application id that fails isSafeDataFileName names no
// file: nothing is recorded and every read gives the empty text.
//
// Thread-safe: each operation is one atomic INI operation.
#ifndef VANTOR_CORE_REPLY_WINDOW_RECORD_H_
#define VANTOR_CORE_REPLY_WINDOW_RECORD_H_

#include <string>
#include <string_view>

#include "platform/calendar_time.h"

namespace vantor::core {

class ReplyWindowRecord {
 public:
  ReplyWindowRecord(std::string_view dataDirectory, std::string_view appId);

  // False when the application id names no safe file.
  bool usable() const { return !path_.empty(); }

  // Writes "机器人" := robotKey and "记录时间" := the 记录时间 text of `now`.
  bool record(std::string_view groupOpenid, std::string_view robotKey,
              const platform::CalendarTime& now) const;

  // Writes both keys with the empty text; the entries stay.
  bool clear(std::string_view groupOpenid) const;

  // "机器人" of the group; the empty text for an empty openid.
  std::string robot(std::string_view groupOpenid) const;
  // "记录时间" of the group, as stored.
  std::string recordTimeText(std::string_view groupOpenid) const;

 private:
  std::string path_;  // empty when the application id is not safe
};

}  // namespace vantor::core

#endif  // VANTOR_CORE_REPLY_WINDOW_RECORD_H_
