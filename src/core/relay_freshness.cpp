/*
 * Decides whether a group's reply record is recent enough to use, and returns the robot stored in
 * it if so. A check goes from group to openid to record; waiting repeats the whole check, so a
 * record renewed meanwhile can be found.
 */
#include "core/relay_freshness.h"

#include "core/core_clock.h"
#include "core/group_binding_file.h"
#include "core/record_time.h"
#include "core/reply_window_record.h"

namespace vantor::core {

std::optional<std::string> checkFreshness(std::string_view dataDirectory, std::string_view appId,
                                          std::string_view group) {
  const std::string openid = GroupBindingFile(dataDirectory).lookup(appId, group);
  const ReplyWindowRecord record(dataDirectory, appId);
  std::string robot = record.robot(openid);
  if (robot.empty())
    return std::nullopt;
  // An unreadable time parses as the year 100 and so counts as stale. An age of exactly the window
  // is still fresh.
  const platform::CalendarTime recorded = parseRecordTime(record.recordTimeText(openid));
  if (secondsBetween(recorded, coreClock().localNow()) > kFreshnessWindowSeconds)
    return std::nullopt;
  return robot;
}

std::optional<std::string> waitForFreshness(std::string_view dataDirectory, std::string_view appId,
                                            std::string_view group, int checks) {
  // The first check runs without delay. A pause follows each failed check, the last included, and
  // zero checks return nothing at once.
  for (int check = 0; check < checks; ++check) {
    if (std::optional<std::string> robot = checkFreshness(dataDirectory, appId, group))
      return robot;
    coreClock().pause(kFreshnessCheckPauseMilliseconds);
  }
  return std::nullopt;
}

}  // namespace vantor::core
