// The RelayKey: the secret the relay server knows this back end by, appended
// to the relay address at every connect. It lives in PluginConfig under "秘钥":
// on the Bee host in the bot's application id section as appid + "_" + six
// digits, on the cz host in the section "Cz" as "Cz_" + six digits. Once
// written it is only read.
//
// The key is never written to a log in clear: log texts carry its mask.
//
// Thread-safe: every call reads or writes the settings file anew.
#ifndef VANTOR_CORE_RELAY_KEY_H_
#define VANTOR_CORE_RELAY_KEY_H_

#include <optional>
#include <string>
#include <string_view>

#include "host/host_context.h"

namespace vantor::core {

inline constexpr std::string_view kCzRelayKeyPrefix = "Cz_";

// The settings section of the key for `host`: the application id of
// `robotKey` (asked of the host) on Bee, "Cz" otherwise.
std::string relayKeySection(host::HostKind host, std::string_view robotKey);

// Six decimal digits drawn uniformly from 100000 to 999999 from the operating
// system's random source; nothing when the source fails.
std::optional<std::string> drawRelayKeyNumber();

// Reads the key of `section` in the data directory's settings and, when it is
// empty, writes a new one (prefix appid + "_" on Bee, "Cz_" on cz). Returns
// the key in force afterwards (empty when none could be made).
std::string ensureRelayKey(std::string_view dataDirectory, host::HostKind host,
                           std::string_view section);

// The key in force for the current RobotKey and host, as the heartbeat reads
// it at every connect.
std::string currentRelayKey();

// The key for a log line: everything up to and including its last "_" and its
// last two characters stay, every character between becomes "*"
// ("Cz_123456" -> "Cz_****56"). A part after the "_" of two characters or
// fewer is starred whole.
std::string maskRelayKey(std::string_view key);

// `text` with every occurrence of `key` replaced by its mask; an empty key
// changes nothing.
std::string maskRelayKeyIn(std::string_view text, std::string_view key);

}  // namespace vantor::core

#endif  // VANTOR_CORE_RELAY_KEY_H_
