// The keys of a host's `RobotKey` that the host calls read.
//
// A `RobotKey` is the JSON object text a host passes to every entry point. It
// is parsed afresh for every call, never cached: a string member gives its
// text, a number member its number text as written; a missing key, a null,
// object or array member, or a text that is not a JSON object gives the empty
// text.
//
// Thread-safe: a value; every call makes its own.
#ifndef VANTOR_HOST_ROBOT_KEY_H_
#define VANTOR_HOST_ROBOT_KEY_H_

#include <string>
#include <string_view>

namespace vantor::host {

class RobotKey {
 public:
  // Parses `text` and reads the keys below.
  explicit RobotKey(std::string_view text);

  // Decimal address of the host's API routine.
  const std::string& api() const { return api_; }
  const std::string& pluginId() const { return pluginId_; }
  const std::string& msgId() const { return msgId_; }
  const std::string& eventId() const { return eventId_; }
  // The bot's application id (cz).
  const std::string& appId() const { return appId_; }

 private:
  std::string api_;
  std::string pluginId_;
  std::string msgId_;
  std::string eventId_;
  std::string appId_;
};

}  // namespace vantor::host

#endif  // VANTOR_HOST_ROBOT_KEY_H_
