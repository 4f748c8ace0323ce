// The one engine that runs every numbered call of both hosts.
//
// A call reads its RobotKey (robot_key.h: remembered by its text),
// resolves the trusted `api` routine (asked anew on every call), writes
// the fields of its table row in order (the RobotKey's keys and the caller's
// arguments), calls the routine and returns the reply text. Nothing is done
// when there is no trusted routine or the arguments do not fit the row: no
// request is built and no media block is allocated. Arguments that do not fit
// are a caller's fault, and fail VANTOR_ASSERT in Debug builds. Media blocks of a call that
// is made belong to the host afterwards; the plugin never releases them.
//
// Thread-safe: every call works on its own texts; no lock is held while the
// host's routine runs.
#ifndef VANTOR_HOST_HOST_CALL_ENGINE_H_
#define VANTOR_HOST_HOST_CALL_ENGINE_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/host_call_table.h"

namespace vantor::host {

// One argument of a numbered call, in the order of its row's argument fields.
class HostCallArgument {
 public:
  enum class Kind : uint8_t { kText, kInteger, kFlag, kMedia };

  static HostCallArgument text(std::string_view value) { return {Kind::kText, value, {}, false}; }
  // An omitted optional integer is nullopt; the row's kind gives its default.
  static HostCallArgument integer(std::optional<int32_t> value) {
    return {Kind::kInteger, {}, value, false};
  }
  static HostCallArgument flag(bool value) { return {Kind::kFlag, {}, {}, value}; }
  // Media bytes, copied into a block for the host.
  static HostCallArgument media(std::string_view bytes) { return {Kind::kMedia, bytes, {}, false}; }

  Kind kind() const { return kind_; }
  std::string_view bytes() const { return bytes_; }
  std::optional<int32_t> integerValue() const { return integer_; }
  bool flagValue() const { return flag_; }

 private:
  HostCallArgument(Kind kind, std::string_view bytes, std::optional<int32_t> integer, bool flag)
      : kind_(kind), bytes_(bytes), integer_(integer), flag_(flag) {}

  Kind kind_;
  std::string_view bytes_;
  std::optional<int32_t> integer_;
  bool flag_;
};

using HostCallArguments = std::span<const HostCallArgument>;

// Runs call `number` of `dialect` and returns the host's reply text: the empty
// text when no call was made or the host returned null. `activeMessage` sends
// msg_id empty. REQUIRES: 1 <= number <= dialect.callCount, and `arguments`
// are the argument fields of that call's row, in order.
std::string runHostCall(const HostDialect& dialect, int number, std::string_view robotKey,
                        HostCallArguments arguments, bool activeMessage = false);

inline std::string runHostCall(const HostDialect& dialect, int number, std::string_view robotKey,
                               std::initializer_list<HostCallArgument> arguments,
                               bool activeMessage = false) {
  return runHostCall(dialect, number, robotKey,
                     HostCallArguments(arguments.begin(), arguments.size()), activeMessage);
}

// The ok reply kind: true exactly when the reply is "1".
inline bool isOkReply(std::string_view reply) {
  return reply == "1";
}

}  // namespace vantor::host

#endif  // VANTOR_HOST_HOST_CALL_ENGINE_H_
