/*
 * Runs a send callback and, on a failure reply, logs it and runs the callback a second time around
 * a pause.
 */
#include "core/relay_resend.h"

#include "core/core_clock.h"
#include "host/host_adapter.h"

namespace vantor::core {

bool isHostSuccess(std::string_view reply) {
  return reply.starts_with(kHostSuccessPrefix);
}

std::optional<std::string> sendWithOneResend(
    std::string_view robot, std::string_view failureText, FailureLogOrder order,
    const std::function<std::optional<std::string>()>& send) {
  std::optional<std::string> reply = send();
  if (!reply.has_value() || isHostSuccess(*reply))
    return reply;
  std::string line = std::string(failureText) + *reply;
  if (order == FailureLogOrder::kPauseThenLog)
    coreClock().pause(kResendPauseMilliseconds);
  host::hostLog(robot, line);
  if (order == FailureLogOrder::kLogThenPause)
    coreClock().pause(kResendPauseMilliseconds);
  send();
  // The caller gets the failed first reply even when the resend worked, so it cannot conclude from
  // it that nothing arrived.
  return reply;
}

}  // namespace vantor::core
