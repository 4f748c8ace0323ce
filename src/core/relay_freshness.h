// The freshness check of a relay send: whether a group's reply context is
// recent enough for the bot to answer in it, and the waits that repeat the
// check until it is.
//
// A context is usable while the group's reply-window record holds a RobotKey
// ("机器人") and its "记录时间" is at most 290 whole seconds old; a record
// dated in the future counts as usable. Every check reads the binding and the
// record anew: the host threads that record interactions reach a waiting
// request only through these files.
//
// Thread-safe: keeps no state; the pauses run on the core clock.
#ifndef VANTOR_CORE_RELAY_FRESHNESS_H_
#define VANTOR_CORE_RELAY_FRESHNESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::core {

inline constexpr int64_t kFreshnessWindowSeconds = 290;
inline constexpr int64_t kFreshnessCheckPauseMilliseconds = 100;

// Returns the record's robot when the reply context of the group that
// [appId] `group` is bound to is usable now; nothing when it is stale (no
// binding, no record, an empty robot, an old or unreadable time).
std::optional<std::string> checkFreshness(std::string_view dataDirectory, std::string_view appId,
                                          std::string_view group);

// Makes up to `checks` checks, each stale one followed by a 100 ms pause.
// Returns the robot of the first usable check; nothing after `checks` stale ones.
std::optional<std::string> waitForFreshness(std::string_view dataDirectory, std::string_view appId,
                                            std::string_view group, int checks);

}  // namespace vantor::core

#endif  // VANTOR_CORE_RELAY_FRESHNESS_H_
