// The keys of a host's `RobotKey` that the host calls read.
//
// A `RobotKey` is the JSON object text a host passes to every entry point. Its
// keys read as the host document's getText reads them: a string member gives
// its text, a number member its number text as written; a missing key, a null,
// object or array member, or a text that is not a JSON object gives the empty
// text. The values are a pure function of the text, and a host passes the same
// key to many calls, so the process keeps the values of the last few texts
// read (kRobotKeyCacheEntries, keyed by the exact bytes); a text seen again is
// not parsed again. That changes nothing a caller can see: a text not in the
// cache is read in one pass that keeps only these members (robot_key_reader.h),
// or through a whole document when that pass declines it. Nothing else is
// cached: whether the `api` routine is trusted is asked on every call.
//
// Thread-safe: a value; the cache is shared under a lock held only while a
// text is compared and copied.
#ifndef VANTOR_HOST_ROBOT_KEY_H_
#define VANTOR_HOST_ROBOT_KEY_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "host/robot_key_reader.h"

namespace vantor::host {

// Texts the process remembers, and the bytes one remembered text may take
// with its five values; longer texts are read afresh every time.
inline constexpr size_t kRobotKeyCacheEntries = 8;
inline constexpr size_t kRobotKeyCacheEntryBytes = 1024;

class RobotKey {
 public:
  // Reads the keys below from `text`.
  explicit RobotKey(std::string_view text);

  // Decimal address of the host's API routine.
  const std::string& api() const { return fields_.api; }
  const std::string& pluginId() const { return fields_.pluginId; }
  const std::string& msgId() const { return fields_.msgId; }
  const std::string& eventId() const { return fields_.eventId; }
  // The bot's application id (cz).
  const std::string& appId() const { return fields_.appId; }

 private:
  RobotKeyFields fields_;
};

}  // namespace vantor::host

#endif  // VANTOR_HOST_ROBOT_KEY_H_
