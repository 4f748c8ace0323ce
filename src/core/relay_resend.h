// A relay send with its one resend: a host reply that does not begin with
// "ROBOT1.0" is logged with the kind's failure text and the same call is made
// once more 400 ms later; the resend's reply is not looked at.
//
// Thread-safe: keeps no state.
#ifndef VANTOR_CORE_RELAY_RESEND_H_
#define VANTOR_CORE_RELAY_RESEND_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::core {

inline constexpr std::string_view kHostSuccessPrefix = "ROBOT1.0";
inline constexpr int kResendPauseMilliseconds = 400;

// True when the host's reply tells that the send worked.
bool isHostSuccess(std::string_view reply);

// Whether the failure line comes before or after the pause.
enum class FailureLogOrder {
  kLogThenPause,
  kPauseThenLog,
};

// Makes the call `send` and, when its reply is a failure, logs `failureText`
// + the reply through hostLog for `robot`, pauses 400 ms on the core clock in
// `order`, and calls `send` once more. `send` returns the host's reply, or
// nothing when it made no call (a failed media probe); a first call that made
// none ends the send at once. Returns the first reply, when there was one.
std::optional<std::string> sendWithOneResend(
    std::string_view robot, std::string_view failureText, FailureLogOrder order,
    const std::function<std::optional<std::string>()>& send);

}  // namespace vantor::core

#endif  // VANTOR_CORE_RELAY_RESEND_H_
